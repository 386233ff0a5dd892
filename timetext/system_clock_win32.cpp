// Windows' clock and the user's zone, through the system's own calls, never the C runtime's
// localtime: that follows a TZ variable where one is set, and knows no time before 1970 or
// after 3000.
#include <windows.h>

#include "timetext/system_clock.h"
#include "timetext/timetext.h"
#include "timetext/zone_win32.h"

namespace timetext {

namespace {

// The wall clock to the microsecond where Windows has it (8 and later), else to the system
// timer's step.
using ReadFileTime = void(WINAPI*)(LPFILETIME);
ReadFileTime fileTimeReader() {
    // Through a generic function pointer: GetProcAddress does not know the real type.
    const auto precise = reinterpret_cast<ReadFileTime>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    return precise ? precise : GetSystemTimeAsFileTime;
}

// 100 ns steps since 1601.
using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
constexpr std::chrono::seconds kFrom1601To1970{11644473600LL};

// The wall clock in 100 ns steps since 1601, through the one reader looked up once.
Ticks systemTicks() {
    static const ReadFileTime readFileTime = fileTimeReader();
    FILETIME time{};
    readFileTime(&time);
    return Ticks((static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// A universal time in the user's zone by its rules of that year; false, and LOCAL untouched,
// where Windows cannot say.
bool inZone(WORD year, const SYSTEMTIME& universal, SYSTEMTIME& local) {
    TIME_ZONE_INFORMATION rules{};
    SYSTEMTIME converted{};
    if (!zoneRulesOf(year, rules) ||
        !SystemTimeToTzSpecificLocalTime(&rules, &universal, &converted)) {
        return false;
    }
    local = converted;
    return true;
}

}  // namespace

std::chrono::system_clock::time_point systemNow() {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(systemTicks() -
                                                                        kFrom1601To1970));
}

std::chrono::sys_seconds systemSeconds() {
    return std::chrono::sys_seconds(std::chrono::floor<std::chrono::seconds>(systemTicks()) -
                                    kFrom1601To1970);
}

Moment localMomentOf(std::chrono::sys_seconds instant) {
    const long long ticks = Ticks(instant.time_since_epoch() + kFrom1601To1970).count();
    const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME universal{};
    // Outside what a FILETIME holds, where no clock of Windows reads, its first second.
    if (!FileTimeToSystemTime(&utc, &universal)) return Moment{1601, 1, 1, 0, 0, 0};
    // Where Windows cannot say, universal time, rather than fields that are no date at all.
    SYSTEMTIME local = universal;
    if (inZone(universal.wYear, universal, local) && local.wYear != universal.wYear) {
        // Some hours around New Year: by the rules of the local year.
        inZone(local.wYear, universal, local);
    }
    return Moment{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

}  // namespace timetext
