#include "timetext/timetext.h"

#include <gtest/gtest.h>

#include <chrono>
#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <ctime>
#endif
#include <ostream>
#include <string>

#include "double/fake_platform.h"
#include "timetext/system_clock.h"

namespace timetext {

// As a failed check shows a moment.
void PrintTo(const Moment& m, std::ostream* out) {
    *out << m.year << '-' << m.month << '-' << m.day << ' ' << m.hour << ':' << m.minute << ':'
         << m.second;
}

}  // namespace timetext

namespace {

using timetext::formatMoment;
using timetext::Moment;

struct Case {
    Moment moment;
    const char* pattern;
    const char* separator;
    const char* expected;
    friend void PrintTo(const Case& c, std::ostream* out) {
        *out << c.pattern << " -> " << c.expected;
    }
};

class FormatMoment : public testing::TestWithParam<Case> {};

TEST_P(FormatMoment, LaysOutThePattern) {
    const Case& c = GetParam();
    EXPECT_EQ(formatMoment(c.moment, c.pattern, c.separator), c.expected);
}

constexpr Moment example{2004, 1, 5, 9, 7, 3};
constexpr Moment midnight{2026, 12, 19, 0, 0, 0};
constexpr Moment endOfYear{1999, 12, 31, 23, 59, 59};
constexpr Moment century{2100, 3, 1, 13, 45, 30};
constexpr Moment monthIsMinute{2026, 7, 7, 7, 7, 7};
constexpr Moment monthAndMinuteDiffer{2026, 11, 2, 14, 3, 9};

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatMoment,
    testing::Values(
        Case{example, "dd.mm.yy", ":", "05.01.04"}, Case{example, "hh:mm:ss", ":", "09:07:03"},
        Case{example, "hh:mm:15", ":", "09:07:15"}, Case{example, "hh:mm:30", ":", "09:07:30"},
        Case{example, "hh:mm:45", ":", "09:07:45"}, Case{example, "hh:mm:00", ":", "09:07:00"},
        Case{midnight, "hh:mm:ss", ":", "00:00:00"}, Case{midnight, "hh:mm:15", ":", "00:00:15"},
        Case{endOfYear, "dd.mm.yy", ":", "31.12.99"}, Case{endOfYear, "hh:mm:ss", ":", "23:59:59"},
        Case{century, "dd.mm.yy", ":", "01.03.00"}, Case{century, "hh:mm:ss", ":", "13:45:30"},
        Case{monthIsMinute, "dd.mm.yy", ":", "07.07.26"},
        Case{monthAndMinuteDiffer, "dd.mm.yy", ":", "02.11.26"},
        Case{monthAndMinuteDiffer, "hh:mm:ss", ":", "14:03:09"},
        // Another separator replaces every ':' and nothing else; the date's full stops stay.
        Case{example, "hh:mm:ss", ".", "09.07.03"}, Case{example, "hh:mm:45", "h", "09h07h45"},
        Case{example, "dd.mm.yy", ".", "05.01.04"},
        Case{example, "hh:mm:ss", "\xe6\x99\x82",
             "09\xe6\x99\x82"
             "07\xe6\x99\x82"
             "03"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(FormatMoment, UsesTheLocaleSeparatorByDefault) {
    EXPECT_EQ(formatMoment(example, "hh:mm:ss"),
              formatMoment(example, "hh:mm:ss", timetext::localeTimeSeparator()));
}

struct FormatCase {
    const char* format;
    const char* separator;
    friend void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.format; }
};

class SeparatorOfTimeFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(SeparatorOfTimeFormat, IsTheLiteralBetweenHourMinuteAndSecondAlike) {
    EXPECT_EQ(timetext::separatorOfTimeFormat(GetParam().format), GetParam().separator);
}

// glibc's own time formats, and what they show.
INSTANTIATE_TEST_SUITE_P(
    Glibc, SeparatorOfTimeFormat,
    testing::Values(
        FormatCase{"%H:%M:%S", ":"}, FormatCase{"%H.%M.%S", "."}, FormatCase{"%I.%M.%S %p", "."},
        FormatCase{"%l:%M:%S %p", ":"},
        // "%r" is the 12-hour format (POSIX's "%I:%M:%S %p" here), "%T" is "%H:%M:%S".
        FormatCase{"%r", ":"}, FormatCase{"%T", ":"},
        // No seconds: the literal after the hour.
        FormatCase{"kl. %H.%M %z", "."},
        // A literal after the hour unlike the one after the minute: none, and ":" stands.
        FormatCase{"%H\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92", ""},
        FormatCase{"%p %I\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92 %Z", ""},
        FormatCase{"%H\xec\x8b\x9c %M\xeb\xb6\x84 %S\xec\xb4\x88", ""},
        FormatCase{"\xe0\xbd\x86\xe0\xbd\xb4\xe0\xbc\x8b\xe0\xbd\x9a\xe0\xbd\xbc\xe0\xbd\x91%"
                   "H\xe0\xbd\x80\xe0\xbd\xa6\xe0\xbd\xa2\xe0\xbc\x8b\xe0\xbd\x98%"
                   "M\xe0\xbd\x80\xe0\xbd\xa6\xe0\xbd\xa2\xe0\xbc\x8b\xe0\xbd\x86%S",
                   ""},
        // At the edges: modifiers and flags, no minute, a minute with no literal, seconds
        // apart from the minute, "%%" as a literal, nothing at all.
        FormatCase{"%OH:%OM:%OS", ":"}, FormatCase{"%-H.%M", "."}, FormatCase{"%Hh", ""},
        FormatCase{"%H%M%S", ""}, FormatCase{"%H:%M %S", ""}, FormatCase{"%H%%%M%%%S", "%"},
        FormatCase{"%H", ""}, FormatCase{"", ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct WindowsFormatCase {
    const char* format;
    const char* written;
    const char* separator;
    friend void PrintTo(const WindowsFormatCase& c, std::ostream* out) { *out << c.format; }
};

class WindowsTimeFormat : public testing::TestWithParam<WindowsFormatCase> {};

TEST_P(WindowsTimeFormat, HasTheSeparatorOfTheSameFormatWrittenForStrftime) {
    const std::string written = timetext::strftimeOfWindowsFormat(GetParam().format);
    EXPECT_EQ(written, GetParam().written);
    EXPECT_EQ(timetext::separatorOfTimeFormat(written, ""), GetParam().separator);
}

// Windows' own time formats, a user's own, and quoting.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsTimeFormat,
    testing::Values(
        WindowsFormatCase{"HH:mm:ss", "%H:%M:%S", ":"},
        WindowsFormatCase{"h:mm:ss tt", "%I:%M:%S %p", ":"},
        WindowsFormatCase{"H.mm.ss", "%H.%M.%S", "."},
        WindowsFormatCase{"tt h:mm:ss", "%p %I:%M:%S", ":"},
        // Hour and minute apart from minute and second: none.
        WindowsFormatCase{"HH.mm:ss", "%H.%M:%S", ""},
        WindowsFormatCase{"H'æ'mm'å'ss'ç§'", "%Hæ%Må%Sç§", ""},
        // Quoted letters are literals, two quotes one quote, and a percent sign stays one.
        WindowsFormatCase{"H'h'mm", "%Hh%M", "h"}, WindowsFormatCase{"HH''mm''ss", "%H'%M'%S", "'"},
        WindowsFormatCase{"HH%mm%ss", "%H%%%M%%%S", "%"}, WindowsFormatCase{"HHmmss", "%H%M%S", ""},
        WindowsFormatCase{"", "", ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SeparatorOfTimeFormat, WritesOutTheTwelveHourFormatOnceOnly) {
    EXPECT_EQ(timetext::separatorOfTimeFormat("%r", "%I.%M.%S %p"), ".");
    EXPECT_EQ(timetext::separatorOfTimeFormat("%r", "%p%I\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92"),
              "");
    // None given, as in many locales, or one that names itself: POSIX's.
    EXPECT_EQ(timetext::separatorOfTimeFormat("%r", ""), ":");
    EXPECT_EQ(timetext::separatorOfTimeFormat("%r", "%r"), ":");
}

TEST(ReadNow, DropsTheFractionOfTheSecond) {
    fake::ScriptedClock clock;
    clock.push(2026, 12, 18, 9, 7, 3, 950);
    clock.push(2026, 12, 31, 23, 59, 59, 999);
    EXPECT_EQ(timetext::readNow(), (Moment{2026, 12, 18, 9, 7, 3}));
    EXPECT_EQ(timetext::readNow(), (Moment{2026, 12, 31, 23, 59, 59}));
    EXPECT_EQ(clock.reads, 2);
}

// The local time that the instants of these tests have: in UTC where TZ sets the zone; on
// Windows in its own zone, which TZ does not set, and which these tests take to have no
// daylight saving time (Wine's, from the UTC of the machines that run them): its bias alone.
class LocalTime : public testing::Test {
  protected:
    void SetUp() override {
#ifdef _WIN32
        TIME_ZONE_INFORMATION zone{};
        if (GetTimeZoneInformation(&zone) != TIME_ZONE_ID_UNKNOWN || zone.StandardDate.wMonth) {
            GTEST_SKIP() << "Windows' zone has daylight saving time";
        }
        bias_ = std::chrono::minutes(zone.Bias);
#endif
    }

    // The calendar fields of that instant less the zone's bias, worked out by std::chrono's
    // calendar alone.
    Moment expected(std::chrono::sys_seconds instant) const {
        using namespace std::chrono;
        const sys_seconds local = instant - bias_;
        const sys_days day = floor<days>(local);
        const year_month_day date(day);
        const hh_mm_ss time(local - day);
        return Moment{static_cast<int>(date.year()),
                      static_cast<int>(unsigned(date.month())),
                      static_cast<int>(unsigned(date.day())),
                      static_cast<int>(time.hours().count()),
                      static_cast<int>(time.minutes().count()),
                      static_cast<int>(time.seconds().count())};
    }

  private:
#ifndef _WIN32
    fake::TimeZone utc_{"UTC"};
#endif
    std::chrono::seconds bias_{0};
};

// An instant's second is its floor, before 1970 too, where a plain cast would round toward 1970.
struct InstantCase {
    std::chrono::nanoseconds sinceEpoch;
    std::chrono::seconds second;
    friend void PrintTo(const InstantCase& c, std::ostream* out) {
        *out << c.sinceEpoch.count() << " ns";
    }
};

class ToLocalMoment : public LocalTime, public testing::WithParamInterface<InstantCase> {};

TEST_P(ToLocalMoment, DropsTheFractionToTheSecondBefore) {
    const auto instant = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(GetParam().sinceEpoch));
    EXPECT_EQ(timetext::toLocalMoment(instant),
              expected(std::chrono::sys_seconds(GetParam().second)));
}

using namespace std::chrono_literals;

INSTANTIATE_TEST_SUITE_P(AroundNineteenSeventy, ToLocalMoment,
                         testing::Values(InstantCase{-50ms, -1s}, InstantCase{-1s, -1s},
                                         InstantCase{-1s - 1us, -2s},
                                         InstantCase{-86'400s - 950ms, -86'401s},
                                         InstantCase{0s, 0s}, InstantCase{950ms, 0s}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Every second the system's clock can read, on Windows every one a FILETIME holds: before 1970
// and after 3000, where the C runtimes' local time gives up, and the ends of FILETIME's years.
class LocalMomentOf : public LocalTime,
                      public testing::WithParamInterface<std::chrono::sys_seconds> {};

TEST_P(LocalMomentOf, IsTheCalendarsDateAndTime) {
    EXPECT_EQ(timetext::localMomentOf(GetParam()), expected(GetParam()));
}

constexpr std::chrono::sys_seconds at(std::chrono::year_month_day day, std::chrono::seconds time) {
    return std::chrono::sys_days(day) + time;
}

INSTANTIATE_TEST_SUITE_P(FromSixteenOhOneOn, LocalMomentOf,
                         testing::Values(at(std::chrono::year(1601) / 1 / 2, 0s),
                                         at(std::chrono::year(1900) / 2 / 28, 86'399s),
                                         at(std::chrono::year(1969) / 12 / 31, 86'399s),
                                         at(std::chrono::year(1970) / 1 / 1, 0s),
                                         at(std::chrono::year(2038) / 1 / 19, 11'647s),
                                         at(std::chrono::year(2262) / 4 / 12, 0s),
                                         at(std::chrono::year(3000) / 12 / 31, 86'399s),
                                         at(std::chrono::year(3001) / 1 / 1, 0s),
                                         at(std::chrono::year(30827) / 12 / 30, 86'399s)),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

#ifdef _WIN32
// The C runtime would follow TZ; Windows' own zone does not.
class WindowsZone : public LocalTime {};

TEST_F(WindowsZone, FollowsNoTzVariable) {
    const auto instant = at(std::chrono::year(2026) / 7 / 1, 43'200s);
    const Moment before = timetext::localMomentOf(instant);
    _wputenv_s(L"TZ", L"PST8PDT");
    _tzset();
    const Moment withTz = timetext::localMomentOf(instant);
    _wputenv_s(L"TZ", L"");
    _tzset();
    EXPECT_EQ(withTz, before);
    EXPECT_EQ(before, expected(instant));
}
#endif

TEST(ReadNow, ReadsTheSystemClockWithoutAScript) {
    using std::chrono::system_clock;
    const Moment before = timetext::toLocalMoment(system_clock::now());
    const Moment now = timetext::readNow();
    const Moment after = timetext::toLocalMoment(system_clock::now());
    EXPECT_TRUE(now == before || now == after);
}

}  // namespace
