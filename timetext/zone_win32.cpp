#include "timetext/zone_win32.h"

#include <algorithm>
#include <array>

namespace timetext {

namespace {

// Windows writes these keys on every change that makes a kept copy stale:
// - the user's zone, or its daylight-saving setting: TimeZoneInformation;
// - the zones' rules, as an update brings them: the Time Zones tree.
// Nothing else is kept: the rules of a year depend on no instant but its year, so a step of
// the clock or a resume needs nothing more.
constexpr const wchar_t* kWatched[] = {
    L"SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones",
};
constexpr DWORD kWatchedCount = kZoneEvents;

// A change notification on each key, looked at without waiting; its handles are the process's
// to the end.
class Watch {
  public:
    // Whether a watched key changed since the last call, and at the first; always, where they
    // cannot be watched. A key's watch is armed again before the caller reads, so that a change
    // meanwhile shows at the next call.
    bool changed() {
        if (!started_) {
            started_ = true;
            armed_ = start();
            return true;
        }
        if (!armed_) return true;
        bool any = taken_;
        taken_ = false;
        for (;;) {
            const DWORD which = WaitForMultipleObjects(kWatchedCount, events_.data(), FALSE, 0);
            if (which == WAIT_TIMEOUT) return any;
            if (which >= WAIT_OBJECT_0 + kWatchedCount || !arm(which - WAIT_OBJECT_0)) {
                armed_ = false;
                return true;
            }
            any = true;
        }
    }

    // The events, for a wait elsewhere; none until started, or once the keys cannot be watched.
    std::size_t events(HANDLE* out) const {
        if (!armed_) return 0;
        std::copy(events_.begin(), events_.end(), out);
        return kWatchedCount;
    }
    // A wait elsewhere took that event's signal: the key is watched again, and the next call
    // tells of the change.
    void taken(std::size_t which) {
        if (!armed_ || which >= kWatchedCount) return;
        taken_ = true;
        if (!arm(static_cast<DWORD>(which))) armed_ = false;
    }
    // A change taken by a wait elsewhere that no call has told of yet.
    bool pending() const { return taken_ || (started_ && !armed_); }

  private:
    bool start() {
        for (DWORD i = 0; i < kWatchedCount; ++i) {
            events_[i] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            if (!events_[i] ||
                RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWatched[i], 0, KEY_NOTIFY, &keys_[i]) !=
                    ERROR_SUCCESS ||
                !arm(i)) {
                return false;
            }
        }
        return true;
    }
    bool arm(DWORD i) {
        // The zone's own key alone; every key of the rules' tree.
        return RegNotifyChangeKeyValue(keys_[i], i == 1,
                                       REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                       events_[i], TRUE) == ERROR_SUCCESS;
    }

    std::array<HANDLE, kWatchedCount> events_{};
    std::array<HKEY, kWatchedCount> keys_{};
    bool started_ = false;
    bool armed_ = false;
    bool taken_ = false;
};

// The rules of a year as Windows' own clock goes by them. With "Adjust for daylight saving
// time automatically" off, that is standard time all year, where the year's rules
// (GetTimeZoneInformationForYear) would still give summer time.
bool rulesOfYear(DYNAMIC_TIME_ZONE_INFORMATION& zone, WORD year, TIME_ZONE_INFORMATION& rules) {
    if (zone.DynamicDaylightTimeDisabled) {
        rules = TIME_ZONE_INFORMATION{};
        rules.Bias = zone.Bias + zone.StandardBias;
        return true;
    }
    // Windows 7 has no SystemTimeToTzSpecificLocalTimeEx (its kernel32 lacks it, whatever the
    // documentation says): the dynamic zone's rules of the year, then the plain conversion,
    // come to the same.
    return GetTimeZoneInformationForYear(year, &zone, &rules) != FALSE;
}

// A tick reads the clock five times within a moment, and one look at the keys serves them all:
// a look is a call into the system (under Wine, a round trip to its server, which wakes the
// process). Ticks come at least 20 ms apart, so each tick's first reading looks afresh.
constexpr ULONGLONG kLookServesMs = 10;
// After a change, every reading asks Windows afresh for a while: Windows may write the keys a
// moment before its own answer changes, and a copy kept from that moment would stay stale.
constexpr ULONGLONG kSettlingMs = 2000;

// The zone read once, and the rules of the last two years asked for: the hours around New Year
// ask for both the universal and the local year.
class KeptZone {
  public:
    bool rulesOf(WORD year, TIME_ZONE_INFORMATION& rules) {
        const ULONGLONG now = GetTickCount64();
        if (!looked_ || watch_.pending() || now - lookedAt_ >= kLookServesMs) {
            const bool first = !looked_;
            looked_ = true;
            lookedAt_ = now;
            if (watch_.changed() && !first) settledAt_ = now + kSettlingMs;
        }
        if (!zoneRead_ || now < settledAt_) {
            zoneRead_ = false;
            kept_ = {};
        }
        if (!zoneRead_) {
            zone_ = DYNAMIC_TIME_ZONE_INFORMATION{};
            if (GetDynamicTimeZoneInformation(&zone_) == TIME_ZONE_ID_INVALID) return false;
            zoneRead_ = true;
        }
        for (const Year& kept : kept_) {
            if (kept.known && kept.year == year) {
                rules = kept.rules;
                return true;
            }
        }
        Year fresh{true, year, {}};
        if (!rulesOfYear(zone_, year, fresh.rules)) return false;
        kept_[1] = kept_[0];
        kept_[0] = fresh;
        rules = fresh.rules;
        return true;
    }

    std::size_t events(HANDLE* out) const { return watch_.events(out); }
    void eventTaken(std::size_t which) { watch_.taken(which); }
    // A wait found none of the events signalled: as good as a look of this moment, unless a
    // change it took before is still to be told.
    void unchangedNow() {
        if (!looked_ || watch_.pending()) return;
        lookedAt_ = GetTickCount64();
    }

  private:
    struct Year {
        bool known = false;
        WORD year = 0;
        TIME_ZONE_INFORMATION rules{};
    };
    Watch watch_;
    bool looked_ = false;
    ULONGLONG lookedAt_ = 0;
    ULONGLONG settledAt_ = 0;  // asked afresh until then, on the monotonic clock
    bool zoneRead_ = false;
    DYNAMIC_TIME_ZONE_INFORMATION zone_{};
    std::array<Year, 2> kept_{};
};

// Read on the one thread that reads the clock; built before any code runs, with nothing to do.
KeptZone keptZone;

}  // namespace

bool zoneRulesOf(WORD year, TIME_ZONE_INFORMATION& rules) {
    return keptZone.rulesOf(year, rules);
}

std::size_t zoneEvents(HANDLE* events) {
    return keptZone.events(events);
}

void zoneEventTaken(std::size_t which) {
    keptZone.eventTaken(which);
}

void zoneUnchangedNow() {
    keptZone.unchangedNow();
}

}  // namespace timetext
