// A user's own time format, set in the regional settings, gives the clock its time separator:
// the one that stands in the format, whatever the separator setting of its own (LOCALE_STIME)
// says. Windows reads that setting from the registry, where it may differ from the format; Wine
// takes it from the format, the first text after the hour as it stands, so that under Wine the
// formats with two separators or a quoted one are those that tell the two apart.
#include <windows.h>

#include <string>
#include <vector>

#include "cases.h"
#include "saved_key.h"

namespace probe {

namespace {

constexpr int kSecondAtStart = 1;  // the farthest from the clock's mark
constexpr wchar_t kInternational[] = L"Control Panel\\International";

// The user's regional settings, as the registry holds them for every program started after:
// all of them are put back at the end, as the setting of a format may change others.
class UserSettings {
  public:
    UserSettings() : saved_(HKEY_CURRENT_USER, kInternational), key_(saved_.key()) {}
    UserSettings(const UserSettings&) = delete;
    UserSettings& operator=(const UserSettings&) = delete;

    // The format as the regional settings set it, for this process too, which keeps what it
    // read. They set the separator setting to the format's; a user's settings may have another,
    // which only the registry can give, for the programs started after.
    bool set(const wchar_t* format, const std::wstring& separator) {
        if (!key_ || !SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format)) return false;
        const auto bytes = static_cast<DWORD>((separator.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(key_, L"sTime", 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(separator.c_str()),
                              bytes) == ERROR_SUCCESS;
    }

  private:
    SavedKey saved_;
    HKEY key_;
};

// This process's reading of the user's time format, which the start's check of the time field
// uses.
std::wstring userTimeFormat() {
    wchar_t format[96] = {};
    return GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, format, 96) > 1 ? format
                                                                                         : L"";
}

}  // namespace

void separatorCase(const Setup& setup, Checks& checks) {
    struct Setting {
        const wchar_t* format;
        const wchar_t* separator;  // the registry's setting of its own, which Windows reads
        const wchar_t* shown;
    };
    UserSettings user;
    for (const Setting& setting : {
             Setting{L"HH.mm.ss", L":", L"."},
             Setting{L"H-mm-ss", L".", L"-"},
             Setting{L"HH.mm-ss", L".", L":"},
             Setting{L"tt hh'h'mm'h'ss", L":", L"h"},
         }) {
        const std::string at = " with the user's time format " + quoted(setting.format);
        checks.equal("the user's time format set" + at, true,
                     user.set(setting.format, setting.separator));
        checks.equal("the time format this probe reads" + at, std::wstring(setting.format),
                     userTimeFormat());
        checks.equal("the separator of the format, as this probe reads it" + at,
                     std::wstring(setting.shown), separatorOfTimeFormat(userTimeFormat()));
        HeldClock held(setup.heldFile);
        Clock clock;  // ended before its held clock goes
        // Its first tick is checked against the held moment, with the separator of the format.
        const HWND form1 = start(setup.exe, kSecondAtStart, clock, held, checks);
        if (!form1) continue;
        std::vector<std::wstring> shown;
        for (HWND edit : controls(form1, L"Edit")) {
            if (IsWindowVisible(edit)) shown.push_back(textOf(edit));
        }
        const std::wstring time = shown.size() == 2 ? shown[1] : L"";
        const std::wstring separators =
            time.size() == 8 ? std::wstring{time[2], time[5]} : std::wstring(L"none in ") + time;
        checks.equal("the separators of the time field" + at,
                     std::wstring(setting.shown) + setting.shown, separators);
        closeThroughFrame(form1);
        checks.equal("exit status after closing the clock window" + at, 0L, clock.exitStatus(5000));
    }
}

}  // namespace probe
