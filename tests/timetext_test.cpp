#include "timetext/timetext.h"

#include <gtest/gtest.h>

#include "double/fake_platform.h"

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

TEST(SeparatorOfTimeFormat, FindsTheLiteralAfterTheHour) {
    EXPECT_EQ(timetext::separatorOfTimeFormat("%H:%M:%S"), ":");
    EXPECT_EQ(timetext::separatorOfTimeFormat("%H.%M.%S"), ".");
    EXPECT_EQ(timetext::separatorOfTimeFormat("%T"), ":");
    EXPECT_EQ(timetext::separatorOfTimeFormat("%I:%M:%S %p"), ":");
    EXPECT_EQ(timetext::separatorOfTimeFormat("%Hh%M"), "h");
    EXPECT_EQ(timetext::separatorOfTimeFormat("%OH\xe6\x99\x82%M"), "\xe6\x99\x82");
    EXPECT_EQ(timetext::separatorOfTimeFormat(""), "");
    EXPECT_EQ(timetext::separatorOfTimeFormat("%H"), "");
}

TEST(ReadNow, DropsTheFractionOfTheSecond) {
    fake::ScriptedClock clock;
    clock.push(2026, 12, 18, 9, 7, 3, 950);
    clock.push(2026, 12, 31, 23, 59, 59, 999);
    EXPECT_EQ(timetext::readNow(), (Moment{2026, 12, 18, 9, 7, 3}));
    EXPECT_EQ(timetext::readNow(), (Moment{2026, 12, 31, 23, 59, 59}));
    EXPECT_EQ(clock.reads, 2);
}

TEST(ReadNow, ReadsTheSystemClockWithoutAScript) {
    using std::chrono::system_clock;
    const Moment before = timetext::toLocalMoment(system_clock::now());
    const Moment now = timetext::readNow();
    const Moment after = timetext::toLocalMoment(system_clock::now());
    EXPECT_TRUE(now == before || now == after);
}

}  // namespace
