// Faults in every operation of every handler, and long runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

#include "about/about_window.h"
#include "clock/clock_window.h"
#include "double/fake_platform.h"
#include "program_state.h"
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
    // Called with the start-up window already shown, so it holds only the events that follow.
    std::function<void(fake::FakeBackend&, fake::ScriptedClock&)> run;
};

void tickAt(fake::FakeBackend& backend, fake::ScriptedClock& clock, int second) {
    // The reading is queued first, because the tick's handler runs inside the call below.
    clock.push(2026, 12, 18, 10, 20, second);
    backend.tick(clockwindow::kForm1);
}

const Scenario scenarios[] = {
    {"TickWithoutMatch", [](auto& b, auto& c) { tickAt(b, c, 16); }},
    {"TickAtAMark", [](auto& b, auto& c) { tickAt(b, c, 0); }},
    {"AboutTwice",
     [](auto& b, auto&) {
         // The second click asks for a window that is already shown, so that showing it again is
         // among the operations made to fail.
         b.click(clockwindow::kForm1, clockwindow::kAboutItem);
         b.click(clockwindow::kForm1, clockwindow::kAboutItem);
     }},
    {"CreditClick",
     [](auto& b, auto&) {
         b.click(clockwindow::kForm1, clockwindow::kAboutItem);
         b.click(about::kForm2, about::kCreditLabel);
     }},
};

// From the operation's name to the interface that the error report has to give. An operation
// missing here makes at() throw in the fault test, so a new kind must be added.
const std::map<std::string, std::string> interfaceOf{
    {"setText", "TextBox"}, {"getText", "TextBox"}, {"setCaption", "Label"}, {"show", "Form"}};

struct Operation {
    std::string name;  // "Text3.getText"
    int occurrence;
};

// The operations a scenario performs when nothing fails, each with its occurrence number.
std::vector<Operation> operationsOf(const Scenario& scenario) {
    fake::FakeBackend backend;
    const ProgramState program;
    fake::ScriptedClock clock;
    backend.start(clockwindow::form1());
    // Drops what the start-up recorded, so that occurrences count from the first event, just as in
    // the fault test, where the failure is injected after the start.
    backend.log.clear();
    scenario.run(backend, clock);
    std::map<std::string, int> seen;
    std::vector<Operation> operations;
    for (const std::string& entry : backend.log) {
        // Cuts off the argument: "Text2.setText 05.01.04" becomes "Text2.setText".
        const std::string name = entry.substr(0, entry.find(' '));
        // Entries without a dot, such as "readNow", are no operations of an object, and a creation
        // does not pass through perform(), so neither can be made to fail.
        if (name.find('.') == std::string::npos || name.ends_with(".create")) continue;
        // The second "Text3.getText" gets occurrence 2, the number that failOn() needs to hit that
        // very call.
        operations.push_back({name, ++seen[name]});
    }
    return operations;
}

// Each scenario runs once without faults to list its operations, then once more for each of them
// on a fresh backend, with just that one failing.
TEST(FaultMatrix, EveryFailingOperationOfEveryHandlerIsReportedAndEndsTheRun) {
    for (const Scenario& scenario : scenarios) {
        const std::vector<Operation> operations = operationsOf(scenario);
        // An empty list would let the loop below pass without having tested anything.
        ASSERT_FALSE(operations.empty()) << scenario.name;
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(scenario.name) + ": " + operation.name + " #" +
                         std::to_string(operation.occurrence));
            fake::FakeBackend backend;
            const ProgramState program;
            fake::ScriptedClock clock;
            backend.start(clockwindow::form1());
            backend.failOn(operation.name, platform::Status{0x8007000Eu}, operation.occurrence);
            scenario.run(backend, clock);

            const std::size_t dot = operation.name.find('.');
            const std::string object = operation.name.substr(0, dot);
            const std::string interfaceName = interfaceOf.at(operation.name.substr(dot + 1));
            // Exactly one report is allowed: a second one, or one that names another object, fails
            // the test.
            EXPECT_THAT(backend.reports,
                        testing::ElementsAre("Run-time error 0x8007000E\nObject: " + object +
                                             "\nInterface: " + interfaceName));
            EXPECT_EQ(backend.endStatus, platform::kErrorExitStatus);
            EXPECT_EQ(backend.openWindows(), 0u);
        }
    }
}

#ifdef __GLIBC__

// Bytes in allocated blocks as glibc counts them; the function exists only there, hence the
// condition around this test.
std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

TEST(Soak, AHundredThousandTicksLeaveTheHeapAsItWas) {
    fake::FakeBackend backend;
    // The log would otherwise grow with every operation and look like a leak.
    backend.recording = false;
    fake::ScriptedClock clock;
    fake::FakeWindow& form = backend.start(clockwindow::form1());
    const auto start = fake::localTime(2026, 12, 18, 10, 20, 16);
    std::int64_t tenths = 0;
    // Every tick in seconds 16 to 29 of some minute, so none ends the run.
    const auto next = [&] {
        // Runs from 0 to 13 and over again, each for ten calls; added to the start at second 16 it
        // gives 16 to 29.
        const std::int64_t second = tenths / 10 % 14;
        // A minute uses 140 calls, 14 seconds of ten each. The call with tenths at 145 falls in
        // minute 1 and second 0, thus in second 16 of 10:21.
        const std::int64_t minute = tenths / 140;
        ++tenths;
        return start + std::chrono::minutes(minute) + seconds(second) +
               milliseconds(tenths % 10 * 100);
    };
    // Replaces the scripted clock's source, which has no reading to give.
    timetext::ClockSource previous = timetext::setClockSource(next);
    // Lets buffers that are filled once reach their size before the heap is measured.
    for (int i = 0; i < 1000; ++i) backend.tick(clockwindow::kForm1);
    const std::size_t warm = heapInUse();
    for (int i = 0; i < 100000; ++i) backend.tick(clockwindow::kForm1);
    EXPECT_LE(heapInUse(), warm + 4096);
    EXPECT_FALSE(backend.endStatus);
    EXPECT_EQ(form.text(clockwindow::kHiddenBox), form.text(clockwindow::kTimeBox));
    // The lambda refers to locals of this test, so it must not stay installed after they are gone.
    timetext::setClockSource(std::move(previous));
}

#endif

}  // namespace
