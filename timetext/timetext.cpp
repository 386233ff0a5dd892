#include "timetext/timetext.h"

#include <utility>

#include "timetext/system_clock.h"

namespace timetext {

namespace {

ClockSource& clockSource() {
    static ClockSource source;
    return source;
}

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

Moment toLocalMoment(std::chrono::system_clock::time_point instant) {
    // floor, not a plain cast: 9:07:03.95 is still 9:07:03, and before 1970 -0.05 s is still
    // 23:59:59 UTC of the last day of 1969.
    return localMomentOf(std::chrono::floor<std::chrono::seconds>(instant));
}

Moment readNow() {
    const ClockSource& source = clockSource();
    // Without a script, straight from the system's seconds: they go on past 2262, where a
    // system_clock::time_point ends.
    return source ? toLocalMoment(source()) : localMomentOf(systemSeconds());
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
