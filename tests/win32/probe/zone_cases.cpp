// clock.exe in Windows' zone, the one the user chose, held at moments where a wrong zone shows:
// zones users live in, the daylight-saving setting turned off, and the zone changed while it
// runs. Wine takes a process's zone from its Unix zone (the TZ it starts with, else
// /etc/localtime), so each test gives the probe, and through it the clock, its zone; each
// process writes that zone's name into the prefix's registry as it starts.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "cases.h"
#include "platform/win32/text.h"
#include "refusal.h"
#include "saved_key.h"

namespace probe {

namespace {

using platform::win32::narrow;

constexpr wchar_t kZoneKey[] = L"System\\CurrentControlSet\\Control\\TimeZoneInformation";
constexpr wchar_t kZonesKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";

// The user's zone as the registry holds it, put back as it was at the end: the test changes it
// as Windows does when the user changes it.
class SavedZone {
  public:
    SavedZone() : saved_(HKEY_LOCAL_MACHINE, kZoneKey), key_(saved_.key()) {}
    SavedZone(const SavedZone&) = delete;
    SavedZone& operator=(const SavedZone&) = delete;

    // The values Windows writes when the user picks a zone or turns daylight saving on or off.
    bool write(const DYNAMIC_TIME_ZONE_INFORMATION& zone) const {
        const auto dword = [&](const wchar_t* name, LONG value) {
            return RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                  sizeof value) == ERROR_SUCCESS;
        };
        const auto text = [&](const wchar_t* name, const wchar_t* value) {
            return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                  static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t))) ==
                   ERROR_SUCCESS;
        };
        const auto date = [&](const wchar_t* name, const SYSTEMTIME& value) {
            return RegSetValueExW(key_, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value),
                                  sizeof value) == ERROR_SUCCESS;
        };
        return key_ && dword(L"Bias", zone.Bias) && text(L"StandardName", zone.StandardName) &&
               dword(L"StandardBias", zone.StandardBias) &&
               date(L"StandardStart", zone.StandardDate) &&
               text(L"DaylightName", zone.DaylightName) &&
               dword(L"DaylightBias", zone.DaylightBias) &&
               date(L"DaylightStart", zone.DaylightDate) &&
               dword(L"DynamicDaylightTimeDisabled", zone.DynamicDaylightTimeDisabled) &&
               text(L"TimeZoneKeyName", zone.TimeZoneKeyName);
    }
    // The zone's name there now.
    std::wstring keyName() const {
        wchar_t name[128] = {};
        DWORD size = sizeof name - sizeof(wchar_t);
        if (!key_ || RegQueryValueExW(key_, L"TimeZoneKeyName", nullptr, nullptr,
                                      reinterpret_cast<BYTE*>(name), &size) != ERROR_SUCCESS) {
            return L"<none>";
        }
        return name;
    }

  private:
    SavedKey saved_;
    HKEY key_;
};

// A zone's rules as its entry among Windows' zones holds them (its TZI value).
struct Rules {
    LONG bias, standardBias, daylightBias;
    SYSTEMTIME standardDate, daylightDate;
};

// A zone's rules among Windows' zones, as an update of Windows writes them, put back at the end.
class SavedRules {
  public:
    explicit SavedRules(const wchar_t* zone) : key_(std::wstring(kZonesKey) + L"\\" + zone) {
        DWORD size = sizeof rules_;
        saved_ = RegGetValueW(HKEY_LOCAL_MACHINE, key_.c_str(), L"TZI", RRF_RT_REG_BINARY, nullptr,
                              &rules_, &size) == ERROR_SUCCESS &&
                 size == sizeof rules_;
    }
    ~SavedRules() {
        if (saved_) write(rules_);
    }
    SavedRules(const SavedRules&) = delete;
    SavedRules& operator=(const SavedRules&) = delete;

    // Its standard time that many minutes further ahead of UTC.
    bool moveAhead(LONG minutes) const {
        Rules moved = rules_;
        moved.bias -= minutes;
        return saved_ && write(moved);
    }

  private:
    bool write(const Rules& rules) const {
        return RegSetKeyValueW(HKEY_LOCAL_MACHINE, key_.c_str(), L"TZI", REG_BINARY, &rules,
                               sizeof rules) == ERROR_SUCCESS;
    }
    std::wstring key_;
    Rules rules_{};
    bool saved_ = false;
};

// A zone as Windows gives it once the user has picked it: from its entry among the zones.
bool zoneNamed(const wchar_t* name, DYNAMIC_TIME_ZONE_INFORMATION& zone) {
    Rules rules{};
    DWORD size = sizeof rules;
    DWORD standard = sizeof zone.StandardName - sizeof(wchar_t);
    DWORD daylight = sizeof zone.DaylightName - sizeof(wchar_t);
    const std::wstring key = std::wstring(kZonesKey) + L"\\" + name;
    zone = DYNAMIC_TIME_ZONE_INFORMATION{};
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"TZI", RRF_RT_REG_BINARY, nullptr, &rules,
                     &size) != ERROR_SUCCESS ||
        RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Std", RRF_RT_REG_SZ, nullptr,
                     zone.StandardName, &standard) != ERROR_SUCCESS ||
        RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Dlt", RRF_RT_REG_SZ, nullptr,
                     zone.DaylightName, &daylight) != ERROR_SUCCESS) {
        return false;
    }
    zone.Bias = rules.bias;
    zone.StandardBias = rules.standardBias;
    zone.DaylightBias = rules.daylightBias;
    zone.StandardDate = rules.standardDate;
    zone.DaylightDate = rules.daylightDate;
    wcsncpy_s(zone.TimeZoneKeyName, name, _TRUNCATE);
    return true;
}

// "Adjust for daylight saving time automatically" turned off, as Windows then answers: the
// setting set and no dates of change, in a zone of no known time.
DYNAMIC_TIME_ZONE_INFORMATION withoutDaylightSaving(DYNAMIC_TIME_ZONE_INFORMATION zone) {
    zone.DynamicDaylightTimeDisabled = TRUE;
    zone.StandardDate = SYSTEMTIME{};
    zone.DaylightDate = SYSTEMTIME{};
    return zone;
}

// What the user changes before a step.
enum class Change { none, daylightSavingOff, daylightSavingOn, toTokyo, tokyoRulesUpdated };

// A moment of the held clock in universal time, and the texts the clock must show at it.
struct Step {
    Change change;
    WORD year, month, day, hour, minute, second;
    const wchar_t* date;
    const wchar_t* time;
};

struct ZoneCase {
    const wchar_t* zone;  // its key name, as the probe's TZ gives it to Wine
    bool daylightSaving;  // whether it has any: else GetDynamicTimeZoneInformation says so
    bool answered;        // GetDynamicTimeZoneInformation answered inside clock.exe
    std::vector<Step> steps;
};

ULONGLONG fileTime(const Step& step) {
    const SYSTEMTIME utc{step.year, step.month,  0,           step.day,
                         step.hour, step.minute, step.second, 0};
    FILETIME time{};
    SystemTimeToFileTime(&utc, &time);
    return ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart;
}

void holdAt(HeldClock& held, ULONGLONG moment) {
    const ULONGLONG minute = 60 * kSecond;
    held.holdInMinute(moment / minute * minute);
    held.hold(static_cast<int>(moment % minute / kSecond));
}

// The shown fields' texts, "date time", or why there are none.
std::wstring shownTexts(HWND form1) {
    std::vector<std::wstring> shown;
    for (HWND edit : controls(form1, L"Edit")) {
        if (IsWindowVisible(edit)) shown.push_back(textOf(edit));
    }
    return shown.size() == 2 ? shown[0] + L" " + shown[1] : L"<not two fields>";
}

// Waits until the clock shows those texts, ends, or a hung one runs out the bound; says what it
// shows then.
std::wstring shownOnceItShows(const Clock& clock, HWND form1, const std::wstring& expected) {
    std::wstring shown;
    waitFor([&] { return (shown = shownTexts(form1)) == expected || !clock.running(); }, 30000);
    return clock.running() ? shown : L"<ended> " + shown;
}

// Held at each step's moment in turn, after the user's change before it, the clock shows its
// texts at its next tick; held at the quarter-minute mark after the last, it ends itself there.
void zoneRun(const Setup& setup, Checks& checks, const ZoneCase& run) {
    const std::string in = " in " + narrow(run.zone);
    DYNAMIC_TIME_ZONE_INFORMATION own{};
    const DWORD id = GetDynamicTimeZoneInformation(&own);
    checks.equal("Windows' zone as Wine took it from the probe's TZ", std::wstring(run.zone),
                 std::wstring(own.TimeZoneKeyName));
    if (!run.daylightSaving) {
        checks.equal("GetDynamicTimeZoneInformation's answer" + in + ": no daylight saving",
                     static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN), id);
    }
    DYNAMIC_TIME_ZONE_INFORMATION tokyo{};
    checks.equal("Tokyo's zone among Windows' zones", true,
                 zoneNamed(L"Tokyo Standard Time", tokyo));
    const SavedZone saved;
    const SavedRules tokyoRules(L"Tokyo Standard Time");
    // No const: an answer given before the start is kept for it.
    RefusingStart answering(Refusal{.zoneAnswer = true});
    HeldClock held(setup.heldFile);
    Clock clock;  // ended before its held clock goes
    // The user's change as Windows makes it: its answer first, then the registry's, which
    // Windows writes with it.
    const auto change = [&](Change what) {
        if (what == Change::none) return;
        if (what == Change::tokyoRulesUpdated) {
            checks.equal("Tokyo's rules updated an hour ahead", true, tokyoRules.moveAhead(60));
            return;
        }
        const DYNAMIC_TIME_ZONE_INFORMATION zone = what == Change::daylightSavingOff
                                                       ? withoutDaylightSaving(own)
                                                   : what == Change::toTokyo ? tokyo
                                                                             : own;
        const bool real = what == Change::daylightSavingOn;
        checks.equal("the zone's answer given inside clock.exe", true,
                     answering.answerZone(clock, real ? nullptr : &zone, TIME_ZONE_ID_UNKNOWN));
        checks.equal("the user's zone written to the registry", true, saved.write(zone));
    };

    const Step& first = run.steps.front();
    change(first.change);
    holdAt(held, fileTime(first));
    checks.expect("a TZ for the clock that disagrees with Windows' zone", tzDisagreesWithZone(),
                  "one", tzAgainstZone());
    std::string why;
    const bool started = run.answered ? answering(setup.exe, held.folder(), clock, why)
                                      : userStart(setup.exe, held.folder(), clock, why);
    checks.expect("clock.exe starts", started, "a process", why);
    if (!started) return;
    const HWND form1 = waitForWindow(clock, L"Form1", checks);
    if (!form1) return;
    checks.equal("the prefix's zone in the registry, as Wine wrote it for clock.exe",
                 std::wstring(run.zone), saved.keyName());
    for (const Step& step : run.steps) {
        if (&step != &first) {
            change(step.change);
            holdAt(held, fileTime(step));
        }
        const std::wstring expected = std::wstring(step.date) + L" " + step.time;
        checks.equal("shown" + in + " at " + preciseText(fileTime(step)).substr(0, 8) +
                         " (probe's zone), held there",
                     expected, shownOnceItShows(clock, form1, expected));
    }
    const ULONGLONG last = fileTime(run.steps.back());
    holdAt(held, (last / (15 * kSecond) + 1) * 15 * kSecond);
    checks.equal("exit status when held at the next mark" + in, 0L, clock.exitStatus(30000));
}

// Tokyo and Kolkata have no daylight saving, where GetDynamicTimeZoneInformation answers
// TIME_ZONE_ID_UNKNOWN; midnight comes there, not at UTC's.
void tokyoCase(const Setup& setup, Checks& checks) {
    zoneRun(setup, checks,
            {L"Tokyo Standard Time",
             false,
             false,
             {{Change::none, 2031, 3, 10, 14, 59, 58, L"10.03.31", L"23:59:58"},
              {Change::none, 2031, 3, 10, 15, 0, 1, L"11.03.31", L"00:00:01"}}});
}
// Half an hour off the hour.
void kolkataCase(const Setup& setup, Checks& checks) {
    zoneRun(setup, checks,
            {L"India Standard Time",
             false,
             false,
             {{Change::none, 2031, 3, 10, 18, 29, 58, L"10.03.31", L"23:59:58"},
              {Change::none, 2031, 3, 10, 18, 30, 1, L"11.03.31", L"00:00:01"}}});
}
// New Year in the southern summer: local, on daylight saving time, a year ahead of UTC's.
void aucklandCase(const Setup& setup, Checks& checks) {
    zoneRun(setup, checks,
            {L"New Zealand Standard Time",
             true,
             false,
             {{Change::none, 2031, 12, 31, 10, 59, 58, L"31.12.31", L"23:59:58"},
              {Change::none, 2031, 12, 31, 11, 0, 1, L"01.01.32", L"00:00:01"}}});
}
// Berlin's rules are those of the zone Windows names Central Europe, which Wine takes for them.
// Berlin in July with daylight saving turned off: standard time, an hour behind summer time;
// turned on and off again while the clock runs.
void daylightCase(const Setup& setup, Checks& checks) {
    zoneRun(setup, checks,
            {L"Central Europe Standard Time",
             true,
             true,
             {{Change::daylightSavingOff, 2031, 7, 15, 10, 0, 1, L"15.07.31", L"11:00:01"},
              {Change::daylightSavingOn, 2031, 7, 15, 10, 0, 5, L"15.07.31", L"12:00:05"},
              {Change::daylightSavingOff, 2031, 7, 15, 10, 0, 9, L"15.07.31", L"11:00:09"}}});
}
// Tokyo's rules updated while it runs, as an update of Windows brings them: an hour ahead.
void rulesCase(const Setup& setup, Checks& checks) {
    zoneRun(setup, checks,
            {L"Tokyo Standard Time",
             false,
             false,
             {{Change::none, 2031, 3, 10, 3, 0, 1, L"10.03.31", L"12:00:01"},
              {Change::tokyoRulesUpdated, 2031, 3, 10, 3, 0, 5, L"10.03.31", L"13:00:05"}}});
}
// From Berlin to Tokyo while it runs, at the next tick: another hour and another day.
void zoneChangeCase(const Setup& setup, Checks& checks) {
    zoneRun(setup, checks,
            {L"Central Europe Standard Time",
             true,
             true,
             {{Change::none, 2031, 1, 15, 15, 0, 1, L"15.01.31", L"16:00:01"},
              {Change::toTokyo, 2031, 1, 15, 15, 0, 5, L"16.01.31", L"00:00:05"}}});
}

}  // namespace

void addZoneCases(std::map<std::wstring, Case>& cases) {
    cases.emplace(L"tokyo", tokyoCase);
    cases.emplace(L"kolkata", kolkataCase);
    cases.emplace(L"auckland", aucklandCase);
    cases.emplace(L"daylight", daylightCase);
    cases.emplace(L"zonechange", zoneChangeCase);
    cases.emplace(L"rules", rulesCase);
}

}  // namespace probe
