#include "timetext/timetext.h"

#include <ctime>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace timetext {

namespace {

ClockSource& clockSource() {
    static ClockSource source;
    return source;
}

#ifdef _WIN32
// The wall clock to the microsecond where Windows has it (8 and later), else to the system
// timer's step.
using ReadFileTime = void(WINAPI*)(LPFILETIME);
ReadFileTime fileTimeReader() {
    // Through a generic function pointer: GetProcAddress does not know the real type.
    const auto precise = reinterpret_cast<ReadFileTime>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    return precise ? precise : GetSystemTimeAsFileTime;
}
#endif

void appendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

ClockSource setClockSource(ClockSource source) {
    return std::exchange(clockSource(), std::move(source));
}

std::chrono::system_clock::time_point wallNow() {
    const ClockSource& source = clockSource();
    return source ? source() : systemNow();
}

std::chrono::system_clock::time_point systemNow() {
#ifdef _WIN32
    FILETIME time{};
    static const ReadFileTime readFileTime = fileTimeReader();
    readFileTime(&time);
    // 100 ns steps since 1601.
    const auto ticks = (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr long long kTicksFrom1601To1970 = 116444736000000000LL;
    using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            Ticks(ticks - kTicksFrom1601To1970)));
#else
    return std::chrono::system_clock::now();
#endif
}

Moment toLocalMoment(std::chrono::system_clock::time_point instant) {
    // floor, not a plain cast: 9:07:03.95 is still 9:07:03, and before 1970 -0.05 s is still
    // 23:59:59 UTC of the last day of 1969 (Windows has no local time before 1970 at all).
    const auto seconds = std::chrono::floor<std::chrono::seconds>(instant);
    const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return Moment{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

Moment readNow() {
    return toLocalMoment(wallNow());
}

std::string formatMoment(const Moment& moment, std::string_view pattern,
                         std::string_view timeSeparator) {
    std::string out;
    out.reserve(pattern.size() + 4);
    bool afterHour = false;  // "mm" is the minute when the nearest token before it is "hh"
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        if (rest.starts_with("dd")) {
            appendTwoDigits(out, moment.day);
            afterHour = false;
        } else if (rest.starts_with("mm")) {
            appendTwoDigits(out, afterHour ? moment.minute : moment.month);
            afterHour = false;
        } else if (rest.starts_with("yy")) {
            appendTwoDigits(out, moment.year % 100);
            afterHour = false;
        } else if (rest.starts_with("hh")) {
            appendTwoDigits(out, moment.hour);
            afterHour = true;
        } else if (rest.starts_with("ss")) {
            appendTwoDigits(out, moment.second);
            afterHour = false;
        } else {
            if (rest.front() == ':') {
                out += timeSeparator;
            } else {
                out += rest.front();
            }
            ++i;
            continue;
        }
        i += 2;
    }
    return out;
}

std::string formatMoment(const Moment& moment, std::string_view pattern) {
    return formatMoment(moment, pattern, localeTimeSeparator());
}

}  // namespace timetext
