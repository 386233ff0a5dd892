// The clock window's handlers on the in-memory backend, also across time zones and clock changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "about/about_window.h"
#include "clock/clock_window.h"
#include "double/fake_platform.h"
#include "program_state.h"
#include "timetext/timetext.h"

namespace {

using testing::ElementsAre;

// The scripted clock writes "readNow" into the backend's own log, so one list shows the order of
// clock readings and field operations together. It holds a pointer to that log, hence its place
// after backend in the member order.
class ClockWindow : public testing::Test {
  protected:
    // Clears what building and showing the window logged, so that a test's expectations cover its
    // own ticks and clicks only.
    fake::FakeWindow& start() {
        fake::FakeWindow& form = backend.start(clockwindow::form1());
        backend.log.clear();
        return form;
    }
    // One tick of Timer1, with its readings: the tick's own, then one per probe.
    void tickAt(int hour, int minute, int second, int probeHour, int probeMinute, int probeSecond) {
        // The reading carries 400 ms and the probes' 500 ms, so that the probes come later than
        // the tick but within the same second. Four probe readings are the most one tick takes; a
        // tick that ends the run at an earlier probe leaves the rest unread.
        clock.push(2026, 12, 18, hour, minute, second, 400);
        for (int probe = 0; probe < 4; ++probe) {
            clock.push(2026, 12, 18, probeHour, probeMinute, probeSecond, 500);
        }
        backend.tick(clockwindow::kForm1);
    }
    // The usual case: the clock has not left the tick's second when the probes read it.
    void tickAt(int hour, int minute, int second) {
        tickAt(hour, minute, second, hour, minute, second);
    }
    long count(const std::string& entry) const {
        return std::count(backend.log.begin(), backend.log.end(), entry);
    }

    fake::FakeBackend backend;
    ProgramState program;
    fake::ScriptedClock clock{&backend.log};
};

TEST_F(ClockWindow, StartsWithTheTableSettingsAndEmptyFields) {
    fake::FakeWindow& form = start();
    EXPECT_EQ(form.text(clockwindow::kTimeBox), "");
    EXPECT_EQ(form.text(clockwindow::kDateBox), "");
    EXPECT_TRUE(form.visible(clockwindow::kTimeBox));
    EXPECT_FALSE(form.visible(clockwindow::kHiddenBox));
    EXPECT_EQ(form.timesShown, 1);
    EXPECT_FALSE(backend.endStatus);
}

TEST_F(ClockWindow, ATickReadsOnceThenSetsDateTimeAndHiddenFieldInOrder) {
    fake::FakeWindow& form = start();
    tickAt(10, 20, 21);
    // Second 21 is no stop mark, so the whole chain shows: one reading, the date, the time, then
    // the hidden field. Setting Text3 delivers its change at once, and that handler runs four
    // probes, each a fresh reading followed by a read of the field.
    EXPECT_THAT(backend.log, ElementsAre("readNow", "Text2.setText 18.12.26",
                                         "Text1.setText 10:20:21", "Text3.setText 10:20:21",
                                         "readNow", "Text3.getText", "readNow", "Text3.getText",
                                         "readNow", "Text3.getText", "readNow", "Text3.getText"));
    EXPECT_EQ(form.text(clockwindow::kDateBox), "18.12.26");
    EXPECT_EQ(form.text(clockwindow::kTimeBox), "10:20:21");
    EXPECT_EQ(form.text(clockwindow::kHiddenBox), "10:20:21");
    // The 400 ms of the reading are not kept: the stored moment equals one given in whole seconds.
    EXPECT_EQ(form.fields<clockwindow::Form1Fields>().lastTick,
              (timetext::Moment{2026, 12, 18, 10, 20, 21}));
}

TEST_F(ClockWindow, EveryTickSetsEveryFieldAndDeliversTheHiddenOnesChangeAlsoWhenUnchanged) {
    start();
    // The same second three times over: a tick does not compare with what the fields hold already,
    // and the change of Text3 is delivered even where its text stays equal.
    for (int i = 0; i < 3; ++i) tickAt(10, 20, 22);
    EXPECT_EQ(count("Text2.setText 18.12.26"), 3);
    EXPECT_EQ(count("Text1.setText 10:20:22"), 3);
    EXPECT_EQ(count("Text3.setText 10:20:22"), 3);
    // The stop rule reads the field once per probe: four times for each of the three sets.
    EXPECT_EQ(count("Text3.getText"), 3 * 4);
    // One reading for the tick itself and four for its probes, so 5 a tick and 15 in all.
    EXPECT_EQ(count("readNow"), 3 * 5);
    EXPECT_FALSE(backend.endStatus);
}

TEST_F(ClockWindow, TheStopRuleSeesBothVisibleFieldsAlreadySet) {
    fake::FakeWindow& form = start();
    std::vector<std::string> seen;  // the visible fields at each probe's reading
    int reads = 0;
    // This source looks at the window whenever the clock is read. The first reading is the tick's
    // own and comes before any field is set, so it is skipped; the four after it belong to the
    // probes.
    timetext::setClockSource([&] {
        if (reads++ > 0)
            seen.push_back(form.text(clockwindow::kDateBox) + " " +
                           form.text(clockwindow::kTimeBox));
        return fake::localTime(2026, 12, 18, 10, 20, 21);
    });
    backend.tick(clockwindow::kForm1);
    EXPECT_THAT(seen, ElementsAre("18.12.26 10:20:21", "18.12.26 10:20:21", "18.12.26 10:20:21",
                                  "18.12.26 10:20:21"));
}

// One stop mark with the number of probes it takes to reach it, since the probes try the marks in
// a fixed order.
struct Mark {
    int second;
    int probesRun;  // probes that ran, the matching one included
    // Found by googletest through the argument's type; without it a failing case would be printed
    // as raw bytes.
    friend void PrintTo(const Mark& m, std::ostream* out) { *out << "second " << m.second; }
};

class QuarterMinute : public ClockWindow, public testing::WithParamInterface<Mark> {};

TEST_P(QuarterMinute, EndsTheProgramAtTheMatchingProbe) {
    fake::FakeWindow& form = start();
    tickAt(10, 20, GetParam().second);
    EXPECT_EQ(backend.endStatus, 0);
    EXPECT_TRUE(backend.reports.empty());
    // For second 45, the probes for 15 and 30 find no match and the third does: three reads of the
    // field, and four clock readings with the tick's own. The probe for 0 never runs.
    EXPECT_EQ(count("Text3.getText"), GetParam().probesRun);
    EXPECT_EQ(clock.reads, 1 + GetParam().probesRun);
    // Nothing of the tick runs after the end, and the window is gone.
    EXPECT_EQ(backend.log.back(), "endRun 0");
    EXPECT_EQ(backend.window(clockwindow::kForm1), nullptr);
    (void)form;
    // A tick for a window that is gone must add nothing: the end of the run stays the last entry.
    backend.tick(clockwindow::kForm1);
    EXPECT_EQ(backend.log.back(), "endRun 0");
}

// The order of the probes is 15, 30, 45, 0, which gives the counts 1 to 4.
INSTANTIATE_TEST_SUITE_P(Marks, QuarterMinute,
                         testing::Values(Mark{15, 1}, Mark{30, 2}, Mark{45, 3}, Mark{0, 4}),
                         [](const auto& info) {
                             // Googletest wants unique names of letters and digits here, such as
                             // Second15.
                             return "Second" + std::to_string(info.param.second);
                         });

TEST_F(ClockWindow, RunsUntilTheFirstMarkATickWrites) {
    fake::FakeWindow& form = start();
    // 16 to 29 lie between two marks, and have two digits each, so to_string needs no leading zero
    // to match the field.
    for (int second = 16; second < 30; ++second) {
        tickAt(10, 20, second);
        ASSERT_FALSE(backend.endStatus) << "ended at second " << second;
        ASSERT_EQ(form.text(clockwindow::kTimeBox), "10:20:" + std::to_string(second));
    }
    // Held-up ticks jump over seconds: 29 to 31 never shows 30, so the run goes on to 45.
    tickAt(10, 20, 31);
    EXPECT_FALSE(backend.endStatus);
    tickAt(10, 20, 45);
    EXPECT_EQ(backend.endStatus, 0);
}

TEST_F(ClockWindow, AClockSetToAnotherMinuteOrHourBeforeTheProbesGivesNoMatch) {
    start();
    // A probe takes hour and minute from its own reading, not from the tick's. The field says
    // 10:20:15 while the clock is at 10:21 by then, so the mark's second alone is not enough for a
    // match.
    tickAt(10, 20, 15, 10, 21, 15);  // minute moved on
    tickAt(10, 20, 30, 11, 20, 30);  // hour moved on
    tickAt(10, 20, 45, 10, 19, 45);  // set back a minute
    EXPECT_FALSE(backend.endStatus);
    tickAt(10, 21, 0);  // the next mark a tick writes still ends it
    EXPECT_EQ(backend.endStatus, 0);
}

TEST_F(ClockWindow, MidnightChangesDateAndTimeInTheSameTickThenEnds) {
    fake::FakeWindow& form = start();
    clock.push(2026, 12, 31, 23, 59, 59, 900);
    // Still the old day and second 59, which is no mark: the run must survive this tick to reach
    // midnight.
    for (int probe = 0; probe < 4; ++probe) clock.push(2026, 12, 31, 23, 59, 59, 950);
    backend.tick(clockwindow::kForm1);
    EXPECT_EQ(form.text(clockwindow::kDateBox), "31.12.26");
    EXPECT_EQ(form.text(clockwindow::kTimeBox), "23:59:59");
    backend.log.clear();
    // One reading for the tick and its probes. The field becomes 00:00:00, which the fourth probe
    // matches, so the year's change and the end fall in one tick.
    clock.push(2027, 1, 1, 0, 0, 0, 50);
    backend.tick(clockwindow::kForm1);
    // Only the first four entries are compared; those of the probes and of the end follow them.
    EXPECT_THAT(std::vector(backend.log.begin(), backend.log.begin() + 4),
                ElementsAre("readNow", "Text2.setText 01.01.27", "Text1.setText 00:00:00",
                            "Text3.setText 00:00:00"));
    EXPECT_EQ(backend.endStatus, 0);
    // The window is closed by now, so its last texts are read from the ended window.
    EXPECT_EQ(backend.endedWindow(clockwindow::kForm1)->text(clockwindow::kDateBox), "01.01.27");
}

// Where Timer1's ticks fall on the wall clock the layer schedules them by, from the window's
// creation at 10:20:16.437: the first at the tenth nearest to 100 ms on, then on every tenth.
TEST_F(ClockWindow, TimerTicksFallJustPastTheWallClocksTenths) {
    using namespace std::chrono_literals;
    start();
    const auto created = backend.wallClock;
    // Created at .437, a full interval on would be .537; the nearest tenth to that is .500, which
    // is 63 ms away. The margin puts the tick just past the tenth instead of on it.
    ASSERT_EQ(backend.armedWait(clockwindow::kForm1), 63ms + platform::kTickMargin);
    backend.recording = false;
    for (int i = 0; i < 12; ++i) {
        // Tick i falls on 16.5 s plus i tenths: i = 0 reads 16.501, i = 5 reads 17.001 and i = 11
        // reads 17.601. No second among them is a stop mark.
        clock.push(2026, 12, 18, 10, 20, 16 + (i + 5) / 10, (i + 5) % 10 * 100 + 1);
        // However late a tick comes, the next one is on the tenth after it.
        backend.tick(clockwindow::kForm1, clockwindow::kTimer, i % 3 == 0 ? 7ms : 300us);
    }
    ASSERT_EQ(backend.tickTimes.size(), 12u);
    for (std::size_t i = 0; i < backend.tickTimes.size(); ++i) {
        // created less 437 ms is the full second 10:20:16, and the first tenth is 500 ms after it.
        // The due times are counted from there and not from the tick before, so a tick 7 ms late
        // must not push back the ones that follow.
        const auto due = created - 437ms + 500ms + platform::kTickMargin + i * 100ms;
        EXPECT_EQ(backend.tickTimes[i], due + (i % 3 == 0 ? 7ms : 300us)) << "tick " << i;
    }
    EXPECT_EQ(backend.endStatus, std::nullopt);
}

TEST_F(ClockWindow, TimerTicksFindTheTenthsAgainAfterAClockStep) {
    using namespace std::chrono_literals;
    start();
    clock.push(2026, 12, 18, 10, 20, 16, 500);
    backend.tick(clockwindow::kForm1);
    // Resumed from sleep: the wall clock moved on 3 min and a bit while the timer waited.
    backend.wallClock += 180'257'300us;
    clock.push(2026, 12, 18, 10, 23, 16, 857);
    backend.tick(clockwindow::kForm1);
    ASSERT_EQ(backend.tickTimes.back(),
              fake::localTime(2026, 12, 18, 10, 23, 16, 857) + 300us + platform::kTickMargin);
    const auto tenth = fake::localTime(2026, 12, 18, 10, 23, 16, 900) + platform::kTickMargin;
    // The wait armed by the off-beat tick reaches only to .900, about 43 ms on, rather than a
    // whole interval, so one tick is enough to be back on the tenths.
    EXPECT_EQ(backend.tickTimes.back() + *backend.armedWait(clockwindow::kForm1), tenth);
    backend.tick(clockwindow::kForm1);
    EXPECT_EQ(backend.tickTimes.back(), tenth);
}

TEST_F(ClockWindow, TimerTicksComeEveryIntervalWhileTheWallClockIsHeld) {
    using namespace std::chrono_literals;
    // With the wall clock standing still at .437, its next tenth would stay 63 ms away however
    // often the timer ticked.
    backend.wallClockRuns = false;
    start();
    EXPECT_EQ(backend.armedWait(clockwindow::kForm1), 63ms + platform::kTickMargin);
    for (int i = 0; i < 3; ++i) {
        clock.push(2026, 12, 18, 10, 20, 16, 437);
        backend.tick(clockwindow::kForm1);
        // After a tick the wait is the plain interval without the margin, so a held clock does not
        // make the timer run faster than its 100 ms.
        EXPECT_EQ(backend.armedWait(clockwindow::kForm1), 100ms) << "tick " << i;
    }
}

TEST_F(ClockWindow, NoTickIsArmedOnceTheStopRuleHasEndedTheRun) {
    start();
    // Second 29 is no mark, so this tick arms the next one; it shows that the missing wait below
    // comes from the end of the run.
    tickAt(10, 20, 29);
    EXPECT_TRUE(backend.armedWait(clockwindow::kForm1));
    tickAt(10, 20, 30);
    EXPECT_EQ(backend.endStatus, 0);
    EXPECT_EQ(backend.armedWait(clockwindow::kForm1), std::nullopt);
}

TEST_F(ClockWindow, TextTypedIntoAFieldIsReplacedByTheNextTick) {
    fake::FakeWindow& form = start();
    // A tick reads back only Text3, never the two visible fields, so what the user types there
    // cannot get into its work. The date box gets text outside ASCII, given as UTF-8 bytes.
    backend.type(clockwindow::kForm1, clockwindow::kTimeBox, "not a time");
    backend.type(clockwindow::kForm1, clockwindow::kDateBox, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    EXPECT_EQ(form.text(clockwindow::kTimeBox), "not a time");
    tickAt(10, 20, 21);
    EXPECT_EQ(form.text(clockwindow::kTimeBox), "10:20:21");
    EXPECT_EQ(form.text(clockwindow::kDateBox), "18.12.26");
}

TEST_F(ClockWindow, ExitEndsTheProgramWithStatusZero) {
    start();
    backend.click(clockwindow::kForm1, clockwindow::kExitItem);
    EXPECT_EQ(backend.endStatus, 0);
    EXPECT_EQ(backend.openWindows(), 0u);
    // Exit asks the backend to end the run, which is logged. Closing by the frame, in the next
    // test, gets the same status 0 with nothing logged.
    EXPECT_THAT(backend.log, ElementsAre("endRun 0"));
}

TEST_F(ClockWindow, ClosingTheWindowThroughItsFrameEndsTheProgramRunningNoCode) {
    start();
    backend.close(clockwindow::kForm1);
    EXPECT_EQ(backend.endStatus, 0);
    EXPECT_TRUE(backend.log.empty());
}

// operation is the log's name for the call that shall fail, object the name the report must give,
// and occurrence which such call fails, counted from the moment failOn is called.
struct Fault {
    const char* operation;
    const char* object;
    int occurrence;
    std::vector<std::string> keptTexts;  // Text2, Text1, Text3 after the failing tick
    friend void PrintTo(const Fault& f, std::ostream* out) {
        *out << f.operation << " #" << f.occurrence;
    }
};

class FailingOperation : public ClockWindow, public testing::WithParamInterface<Fault> {};

TEST_P(FailingOperation, IsReportedWithStatusObjectAndInterfaceAndEndsTheRun) {
    const Fault& fault = GetParam();
    start();
    // A clean tick first, so the fields hold second 16. After the failing tick at 17 each time
    // tells whether its set took effect: 17 if it did, 16 if it failed or was not reached.
    tickAt(10, 20, 16);
    backend.failOn(fault.operation, platform::Status{0x80070057u}, fault.occurrence);
    tickAt(10, 20, 17);
    ASSERT_EQ(backend.reports.size(), 1u);
    EXPECT_EQ(backend.reports[0], std::string("Run-time error 0x80070057\nObject: ") +
                                      fault.object + "\nInterface: TextBox");
    EXPECT_EQ(backend.endStatus, platform::kErrorExitStatus);
    // The error closes the window, but its texts at that moment can still be looked at.
    fake::FakeWindow* form = backend.endedWindow(clockwindow::kForm1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ((std::vector{form->text(clockwindow::kDateBox), form->text(clockwindow::kTimeBox),
                           form->text(clockwindow::kHiddenBox)}),
              fault.keptTexts);
    // Nothing runs after the report.
    const std::size_t logged = backend.log.size();
    // The run has ended, so this tick must leave the log as long as it was.
    tickAt(10, 20, 18);
    EXPECT_EQ(backend.log.size(), logged);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingOperation,
    testing::Values(Fault{"Text2.setText", "Text2", 1, {"18.12.26", "10:20:16", "10:20:16"}},
                    Fault{"Text1.setText", "Text1", 1, {"18.12.26", "10:20:16", "10:20:16"}},
                    Fault{"Text3.setText", "Text3", 1, {"18.12.26", "10:20:17", "10:20:16"}},
                    Fault{"Text3.getText", "Text3", 1, {"18.12.26", "10:20:17", "10:20:17"}},
                    Fault{"Text3.getText", "Text3", 4, {"18.12.26", "10:20:17", "10:20:17"}}),
    [](const auto& info) {
        std::string name = info.param.operation;
        // Test names may not contain a dot: "Text2.setText" becomes Text2setTextCall1. The number
        // keeps the two cases of Text3.getText apart.
        name.erase(name.find('.'), 1);
        return name + "Call" + std::to_string(info.param.occurrence);
    });

// Clock changes between a tick and its probes, in real time zones.
#ifndef _WIN32  // zones named as in the tz database

// Runs with the process in another time zone.
class InTimeZone : public testing::Test {
  protected:
    // Call it before the window starts and before any tick, as the local times depend on it.
    void use(const char* zone) { zone_.emplace(zone); }

    // One tick reading this instant, its probes reading the instant after.
    void tick(std::chrono::system_clock::time_point reading,
              std::chrono::system_clock::time_point probes) {
        // All four probes get the same instant, as if the clock had changed just once, between the
        // tick and its first probe.
        clock.push(reading);
        for (int i = 0; i < 4; ++i) clock.push(probes);
        backend.tick(clockwindow::kForm1);
    }
    // Only for a window still open; after the end of the run the tests go through endedWindow.
    std::string shown() { return backend.window(clockwindow::kForm1)->text(clockwindow::kTimeBox); }

    // Declared first and so destroyed last: the zone stays in force until clock, program and
    // backend are gone.
    std::optional<fake::TimeZone> zone_;
    fake::FakeBackend backend;
    ProgramState program;
    fake::ScriptedClock clock;
};

// Instants given in UTC, so that the zone's own rules make the local times.
std::chrono::system_clock::time_point utc(int year, int month, int day, int hour, int minute,
                                          int second, int millis = 0) {
    using namespace std::chrono;
    // The parameters hide the chrono names, so the year's type is written in full. With the year
    // typed, the slashes accept month and day as plain numbers.
    return sys_days{std::chrono::year{year} / month / day} + hours(hour) + minutes(minute) +
           seconds(second) + std::chrono::milliseconds(millis);
}

TEST_F(InTimeZone, TheAutumnFoldNeitherStopsFalselyNorMissesTheNextMark) {
    use("Europe/Berlin");  // 2026-10-25 03:00 CEST becomes 02:00 CET, at 01:00 UTC
    backend.start(clockwindow::form1());
    const auto fold = utc(2026, 10, 25, 1, 0, 0);
    // The reading is 00:59:59.900 UTC, still summer time. The probes are 101 ms later, but an hour
    // back by the local clock.
    tick(fold - std::chrono::milliseconds(100),
         fold + std::chrono::milliseconds(1));  // shows 02:59:59, probes read 02:00
    EXPECT_EQ(shown(), "02:59:59");
    EXPECT_FALSE(backend.endStatus);
    tick(fold + std::chrono::milliseconds(5),
         fold + std::chrono::milliseconds(6));  // 02:00:00 again, an hour later
    EXPECT_EQ(backend.endedWindow(clockwindow::kForm1)->text(clockwindow::kTimeBox), "02:00:00");
    EXPECT_EQ(backend.endStatus, 0);
}

TEST_F(InTimeZone, TheSpringGapNeitherStopsFalselyNorMissesTheNextMark) {
    use("Europe/Berlin");  // 2026-03-29 02:00 CET becomes 03:00 CEST, at 01:00 UTC
    backend.start(clockwindow::form1());
    const auto gap = utc(2026, 3, 29, 1, 0, 0);
    // 00:59:59.950 UTC is 01:59:59 in winter time; 100 ms later the local hour is 3, as 02:00 to
    // 02:59 do not exist that day.
    tick(gap - std::chrono::milliseconds(50),
         gap + std::chrono::milliseconds(50));  // shows 01:59:59, probes read 03:00
    EXPECT_EQ(shown(), "01:59:59");
    EXPECT_FALSE(backend.endStatus);
    tick(gap + std::chrono::milliseconds(60), gap + std::chrono::milliseconds(70));
    EXPECT_EQ(backend.endedWindow(clockwindow::kForm1)->text(clockwindow::kTimeBox), "03:00:00");
    EXPECT_EQ(backend.endStatus, 0);
}

TEST_F(InTimeZone, AClockSetBackAnHourStopsAtTheNextMarkATickWrites) {
    use("UTC0");
    backend.start(clockwindow::form1());
    const auto mark = utc(2026, 12, 18, 10, 20, 15, 900);
    tick(mark, mark - std::chrono::hours(1));  // shows 10:20:15, probes read 09:20:16
    EXPECT_FALSE(backend.endStatus);
    // The window goes on with the clock an hour back, and 16 to 29 hold no mark; the first one
    // written after the change, 09:20:30, has to end the run.
    for (int second = 16; second < 30; ++second) {
        const auto reading = utc(2026, 12, 18, 9, 20, second, 300);
        tick(reading, reading);
        ASSERT_FALSE(backend.endStatus) << second;
    }
    const auto next = utc(2026, 12, 18, 9, 20, 30, 300);
    tick(next, next);
    EXPECT_EQ(backend.endStatus, 0);
}

TEST_F(InTimeZone, AClockSetForwardADayStopsOnlyWhereHourAndMinuteStillMatch) {
    use("UTC0");
    backend.start(clockwindow::form1());
    const auto mark = utc(2026, 12, 18, 10, 20, 15);
    const auto day = std::chrono::hours(24);
    tick(mark, mark + day + std::chrono::minutes(1));  // another minute too: no match
    EXPECT_FALSE(backend.endStatus);
    // The tick before did not end the run, so the same window can take the mark again, now with
    // probes exactly 24 hours on.
    tick(mark, mark + day);  // the date plays no part: same hour and minute, so it ends
    EXPECT_EQ(backend.endStatus, 0);
}

TEST_F(InTimeZone, TicksShowLocalTime) {
    use("Asia/Kolkata");  // UTC+5:30: the minute differs from UTC's too
    backend.start(clockwindow::form1());
    // 18:40:01 UTC and 5:30 h make 00:10:01 on the next day, which here is also the next year.
    // Second 1 is no mark, so the window is still there to be read.
    tick(utc(2026, 12, 31, 18, 40, 1), utc(2026, 12, 31, 18, 40, 1));
    EXPECT_EQ(shown(), "00:10:01");
    EXPECT_EQ(backend.window(clockwindow::kForm1)->text(clockwindow::kDateBox), "01.01.27");
}

#endif

}  // namespace
