// Faults in every operation, clock changes between a tick and its probes, and long runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

#include "about/about_window.h"
#include "clock/clock_window.h"
#include "double/fake_platform.h"
#include "timetext/timetext.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A scenario: the start-up window shown, then events that run the handlers.
struct Scenario {
    const char* name;
    std::function<void(fake::FakeBackend&, fake::ScriptedClock&)> run;
};

void tickAt(fake::FakeBackend& backend, fake::ScriptedClock& clock, int second) {
    clock.push(2026, 12, 18, 10, 20, second);
    backend.tick("Form1");
}

const Scenario scenarios[] = {
    {"TickWithoutMatch", [](auto& b, auto& c) { tickAt(b, c, 16); }},
    {"TickAtAMark", [](auto& b, auto& c) { tickAt(b, c, 0); }},
    {"AboutTwice",
     [](auto& b, auto&) {
         b.click("Form1", "Prog");
         b.click("Form1", "Prog");
     }},
    {"CreditClick",
     [](auto& b, auto&) {
         b.click("Form1", "Prog");
         b.click("Form2", "Label1");
     }},
};

const std::map<std::string, std::string> interfaceOf{
    {"setText", "TextBox"}, {"getText", "TextBox"}, {"setCaption", "Label"}, {"show", "Form"}};

struct Operation {
    std::string name;  // "Text3.getText"
    int occurrence;
};

// The operations a scenario performs when nothing fails, each with its occurrence number.
std::vector<Operation> operationsOf(const Scenario& scenario) {
    fake::FakeBackend backend;
    fake::ScriptedClock clock;
    backend.start(clockwindow::form1());
    backend.log.clear();
    scenario.run(backend, clock);
    about::aboutWindow.reset();
    std::map<std::string, int> seen;
    std::vector<Operation> operations;
    for (const std::string& entry : backend.log) {
        const std::string name = entry.substr(0, entry.find(' '));
        if (name.find('.') == std::string::npos || name.ends_with(".create")) continue;
        operations.push_back({name, ++seen[name]});
    }
    return operations;
}

TEST(FaultMatrix, EveryFailingOperationOfEveryHandlerIsReportedAndEndsTheRun) {
    for (const Scenario& scenario : scenarios) {
        const std::vector<Operation> operations = operationsOf(scenario);
        ASSERT_FALSE(operations.empty()) << scenario.name;
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(scenario.name) + ": " + operation.name + " #" +
                         std::to_string(operation.occurrence));
            fake::FakeBackend backend;
            fake::ScriptedClock clock;
            backend.start(clockwindow::form1());
            backend.failOn(operation.name, platform::Status{0x8007000Eu}, operation.occurrence);
            scenario.run(backend, clock);
            about::aboutWindow.reset();

            const std::size_t dot = operation.name.find('.');
            const std::string object = operation.name.substr(0, dot);
            const std::string interfaceName = interfaceOf.at(operation.name.substr(dot + 1));
            EXPECT_THAT(backend.reports,
                        testing::ElementsAre("Run-time error 0x8007000E\nObject: " + object +
                                             "\nInterface: " + interfaceName));
            EXPECT_EQ(backend.exitStatus, platform::kErrorExitStatus);
            EXPECT_EQ(backend.openWindows(), 0u);
        }
    }
}

#ifndef _WIN32  // zones named as in the tz database

// Runs with the process in another time zone.
class InTimeZone : public testing::Test {
  protected:
    void use(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        about::aboutWindow.reset();
    }

    // One tick reading this instant, its probes reading the instant after.
    void tick(std::chrono::system_clock::time_point reading,
              std::chrono::system_clock::time_point probes) {
        clock.push(reading);
        for (int i = 0; i < 4; ++i) clock.push(probes);
        backend.tick("Form1");
    }
    std::string shown() { return backend.window("Form1")->text("Text1"); }

    std::optional<std::string> saved_ =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
    fake::FakeBackend backend;
    fake::ScriptedClock clock;
};

// Instants given in UTC, so that the zone's own rules make the local times.
std::chrono::system_clock::time_point utc(int year, int month, int day, int hour, int minute,
                                          int second, int millis = 0) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / month / day} + hours(hour) + minutes(minute) +
           seconds(second) + milliseconds(millis);
}

TEST_F(InTimeZone, TheAutumnFoldNeitherStopsFalselyNorMissesTheNextMark) {
    use("Europe/Berlin");  // 2026-10-25 03:00 CEST becomes 02:00 CET, at 01:00 UTC
    backend.start(clockwindow::form1());
    const auto fold = utc(2026, 10, 25, 1, 0, 0);
    tick(fold - milliseconds(100), fold + milliseconds(1));  // shows 02:59:59, probes read 02:00
    EXPECT_EQ(shown(), "02:59:59");
    EXPECT_FALSE(backend.exitStatus);
    tick(fold + milliseconds(5), fold + milliseconds(6));  // 02:00:00 again, an hour later
    EXPECT_EQ(backend.endedWindow("Form1")->text("Text1"), "02:00:00");
    EXPECT_EQ(backend.exitStatus, 0);
}

TEST_F(InTimeZone, TheSpringGapNeitherStopsFalselyNorMissesTheNextMark) {
    use("Europe/Berlin");  // 2026-03-29 02:00 CET becomes 03:00 CEST, at 01:00 UTC
    backend.start(clockwindow::form1());
    const auto gap = utc(2026, 3, 29, 1, 0, 0);
    tick(gap - milliseconds(50), gap + milliseconds(50));  // shows 01:59:59, probes read 03:00
    EXPECT_EQ(shown(), "01:59:59");
    EXPECT_FALSE(backend.exitStatus);
    tick(gap + milliseconds(60), gap + milliseconds(70));
    EXPECT_EQ(backend.endedWindow("Form1")->text("Text1"), "03:00:00");
    EXPECT_EQ(backend.exitStatus, 0);
}

TEST_F(InTimeZone, AClockSetBackAnHourStopsAtTheNextMarkATickWrites) {
    use("UTC0");
    backend.start(clockwindow::form1());
    const auto mark = utc(2026, 12, 18, 10, 20, 15, 900);
    tick(mark, mark - std::chrono::hours(1));  // shows 10:20:15, probes read 09:20:16
    EXPECT_FALSE(backend.exitStatus);
    for (int second = 16; second < 30; ++second) {
        const auto reading = utc(2026, 12, 18, 9, 20, second, 300);
        tick(reading, reading);
        ASSERT_FALSE(backend.exitStatus) << second;
    }
    const auto next = utc(2026, 12, 18, 9, 20, 30, 300);
    tick(next, next);
    EXPECT_EQ(backend.exitStatus, 0);
}

TEST_F(InTimeZone, AClockSetForwardADayStopsOnlyWhereHourAndMinuteStillMatch) {
    use("UTC0");
    backend.start(clockwindow::form1());
    const auto mark = utc(2026, 12, 18, 10, 20, 15);
    const auto day = std::chrono::hours(24);
    tick(mark, mark + day + std::chrono::minutes(1));  // another minute too: no match
    EXPECT_FALSE(backend.exitStatus);
    tick(mark, mark + day);  // the date plays no part: same hour and minute, so it ends
    EXPECT_EQ(backend.exitStatus, 0);
}

TEST_F(InTimeZone, TicksShowLocalTime) {
    use("Asia/Kolkata");  // UTC+5:30: the minute differs from UTC's too
    backend.start(clockwindow::form1());
    tick(utc(2026, 12, 31, 18, 40, 1), utc(2026, 12, 31, 18, 40, 1));
    EXPECT_EQ(shown(), "00:10:01");
    EXPECT_EQ(backend.window("Form1")->text("Text2"), "01.01.27");
}

#endif

#ifdef __GLIBC__

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

TEST(Soak, AHundredThousandTicksLeaveTheHeapAsItWas) {
    fake::FakeBackend backend;
    backend.recording = false;
    fake::ScriptedClock clock;
    fake::FakeWindow& form = backend.start(clockwindow::form1());
    const auto start = fake::localTime(2026, 12, 18, 10, 20, 16);
    std::int64_t tenths = 0;
    // Every tick in seconds 16 to 29 of some minute, so none ends the run.
    const auto next = [&] {
        const std::int64_t second = tenths / 10 % 14;
        const std::int64_t minute = tenths / 140;
        ++tenths;
        return start + std::chrono::minutes(minute) + seconds(second) +
               milliseconds(tenths % 10 * 100);
    };
    timetext::ClockSource previous = timetext::setClockSource(next);
    for (int i = 0; i < 1000; ++i) backend.tick("Form1");
    const std::size_t warm = heapInUse();
    for (int i = 0; i < 100000; ++i) backend.tick("Form1");
    EXPECT_LE(heapInUse(), warm + 4096);
    EXPECT_FALSE(backend.exitStatus);
    EXPECT_EQ(form.text("Text3"), form.text("Text1"));
    timetext::setClockSource(std::move(previous));
}

#endif

}  // namespace
