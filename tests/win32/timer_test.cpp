// The tick timer's every path, in-process under Wine: the high-resolution waitable timer, the
// plain one and SetTimer alone (the refused ones refused here as an older Windows refuses them),
// WM_TIMER alone as in a modal loop, and the system's own modal loops. Each verdict is on the
// wall-clock reading a tick saw against the tenth it was armed for: a slow machine makes a tick
// late, which passes; only one that comes before its tenth fails.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "platform/layer.h"
#include "platform/tick_schedule.h"
#include "platform/win32/backend.h"
#include "tests/win32/session.h"
#include "timetext/timetext.h"

namespace {

using namespace platform;
using namespace platform::win32;
using std::chrono::milliseconds;
using WallTime = std::chrono::system_clock::time_point;

constexpr milliseconds kInterval{100};
constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// No verdict: only how long a broken build may hang before it fails.
constexpr auto kGiveUp = std::chrono::seconds(30);

// The tenth of a second a reading falls in, and how far into it.
long long tenthOf(WallTime t) {
    return std::chrono::floor<milliseconds>(t.time_since_epoch()).count() / kInterval.count();
}
std::chrono::nanoseconds intoTenth(WallTime t) {
    return t.time_since_epoch() % std::chrono::nanoseconds(kInterval);
}

// Each tick in a tenth of its own, later than the last one's, and past the margin into it: a
// tick armed for a tenth that came before it reads the tenth before.
void expectOnTheTenths(const std::vector<WallTime>& ticks) {
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_GE(intoTenth(ticks[i]), kTickMargin) << "tick " << i << " came before its tenth";
        if (i > 0) {
            EXPECT_GT(tenthOf(ticks[i]), tenthOf(ticks[i - 1]))
                << "tick " << i << " in the tenth of the tick before it";
        }
    }
}

// What the tick timer asked of the system, and which timers the test lets it have.
struct Refusals {
    bool highResolution = false;
    bool waitable = false;
    bool setTimerTicks = true;  // false: SetTimer is asked, but no WM_TIMER comes of it
    bool arming = false;        // SetWaitableTimer fails
    bool waitThread = false;    // RegisterWaitForSingleObject fails
};
Refusals refusals;
std::vector<DWORD> waitableAsked;  // the flags of every waitable timer asked for
int waitablesMade = 0;
std::vector<UINT> setTimerAsked;  // the interval of every SetTimer
int waitsAsked = 0;               // RegisterWaitForSingleObject's calls

HANDLE WINAPI createWaitable(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags,
                             DWORD access) {
    waitableAsked.push_back(flags);
    if (refusals.waitable || (refusals.highResolution && (flags & kHighResolution))) {
        SetLastError(ERROR_INVALID_PARAMETER);  // as Windows 7 answers the flag
        return nullptr;
    }
    const HANDLE made = CreateWaitableTimerExW(attributes, name, flags, access);
    waitablesMade += made != nullptr;
    return made;
}

UINT_PTR WINAPI setTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC procedure) {
    setTimerAsked.push_back(ms);
    if (!refusals.setTimerTicks) return id;
    return SetTimer(window, id, ms, procedure);
}

// Each SetWaitableTimer's due time (negative: 100 ns steps from now) and the wall-clock reading
// the tick timer armed from (lastReading, below).
struct Arming {
    WallTime reading;
    LONGLONG due;
};
std::vector<Arming> armings;
extern WallTime lastReading;

BOOL WINAPI setWaitable(HANDLE timer, const LARGE_INTEGER* due, LONG period, PTIMERAPCROUTINE apc,
                        LPVOID argument, BOOL resume) {
    armings.push_back({lastReading, due->QuadPart});
    if (refusals.arming) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return SetWaitableTimer(timer, due, period, apc, argument, resume);
}

BOOL WINAPI registerWait(PHANDLE wait, HANDLE object, WAITORTIMERCALLBACK callback, PVOID context,
                         ULONG ms, ULONG flags) {
    ++waitsAsked;
    if (refusals.waitThread) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return RegisterWaitForSingleObject(wait, object, callback, context, ms, flags);
}

// The timer window: its ticks' wall-clock readings, and what a tick does next.
std::vector<WallTime> ticks;
std::function<void()> afterTick;

void noteTick(Window&) {
    ticks.push_back(timetext::wallNow());
    if (afterTick) afterTick();
}

constexpr std::array<ControlDef, 1> timerControls{{
    {.name = "Timer1", .kind = ControlKind::Timer, .intervalMs = 100},
}};
constexpr std::array<MenuItemDef, 2> timerMenu{{{"First", "First"}, {"Second", "Second"}}};
constexpr std::array<Binding, 1> timerBindings{{{"Timer1", Event::Tick, noteTick}}};
const WindowDef timerWindow{.name = "Ticking",
                            .caption = "Ticking",
                            .clientWidth = 3000,
                            .clientHeight = 1500,
                            .controls = timerControls,
                            .menu = timerMenu,
                            .bindings = timerBindings};

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        refusals = {};
        waitableAsked.clear();
        waitablesMade = 0;
        setTimerAsked.clear();
        waitsAsked = 0;
        ticks.clear();
        afterTick = nullptr;
        timerCalls() = {createWaitable, setTimer, setWaitable, registerWait};
        session_.emplace();
        installBackend(&session_->backend());
    }
    void TearDown() override {
        form_.reset();
        session_.reset();
        installBackend(nullptr);
        timerCalls() = {};
        afterTick = nullptr;
    }
    HWND show() {
        form_ = session_->backend().createForm(timerWindow);
        form_->show();
        Win32Window* window = win32test::Session::window(*form_);
        if (!window) throw std::logic_error("window not built");
        return window->hwnd();
    }
    // The message loop of the program, until that many ticks came.
    void runUntil(std::size_t count) {
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
        while (ticks.size() < count && std::chrono::steady_clock::now() < giveUp) {
            ASSERT_TRUE(session_->backend().processEvents(50, status));
        }
        ASSERT_GE(ticks.size(), count);
    }
    // The window shown and started, then in the system's modal loop of that command (a menu
    // held open, a move) until its fifth tick there ends it; a guard ends it if no tick comes.
    // Whether the fifth came.
    bool fiveTicksInModalLoop(WPARAM command);

    std::optional<win32test::Session> session_;
    std::unique_ptr<Form> form_;
};

struct Path {
    const char* name;
    Refusals refused;
    std::vector<DWORD> asked;  // the waitable timers' flags, in the order asked
    bool waitable;             // one was made
};

TEST_F(TimerTest, EveryTimerPathTicksOnTheTenths) {
    const std::array<Path, 3> paths{{
        // Windows 10 1803 and later; Wine.
        {"high-resolution waitable timer", {}, {kHighResolution}, true},
        // Windows 7, 8 and 10 before 1803.
        {"plain waitable timer", {.highResolution = true}, {kHighResolution, 0}, true},
        {"SetTimer alone", {.highResolution = true, .waitable = true}, {kHighResolution, 0}, false},
    }};
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        TearDown();
        SetUp();
        // Beside a waitable timer, SetTimer gives nothing here: each tick is the waitable's.
        refusals = path.refused;
        refusals.setTimerTicks = !path.waitable;
        show();
        runUntil(12);
        EXPECT_EQ(waitableAsked, path.asked);
        EXPECT_EQ(waitablesMade, path.waitable ? 1 : 0);
        EXPECT_FALSE(setTimerAsked.empty());
        expectOnTheTenths(ticks);
    }
}

// The wall clock as it is, stepped by clockStep, noting its last reading: the one the tick
// timer armed from.
WallTime lastReading;
std::chrono::nanoseconds clockStep{};
WallTime noteReading() {
    lastReading = timetext::systemNow() + clockStep;
    return lastReading;
}

// A message-only window of the test's own, for a tick timer driven by hand.
class TickTimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        refusals = {.setTimerTicks = false};
        clockStep = {};
        timerCalls() = {createWaitable, setTimer, setWaitable, registerWait};
        previousClock_ = timetext::setClockSource(noteReading);
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(window_);
        timerCalls() = {};
        timetext::setClockSource(previousClock_);
        win32test::pump();
    }
    HWND window_ = nullptr;
    timetext::ClockSource previousClock_;
};

// The wall clock at or past the tenth after `armedAt`, where a tick of at least `least` ahead
// falls: waited for here with the wall clock alone, which has its own precise reading.
WallTime waitForTheTick(WallTime armedAt, std::chrono::nanoseconds least) {
    const WallTime due = armedAt + untilTick(armedAt, kInterval, least);
    WallTime now = timetext::wallNow();
    while (now < due) {
        if (due - now > milliseconds(2)) Sleep(1);
        now = timetext::wallNow();
    }
    return now;
}

constexpr std::chrono::nanoseconds kFirstLeast = kInterval / 2;
constexpr std::chrono::nanoseconds kNextLeast = kInterval / 5;

// A WM_TIMER (or a post of the wait thread) that comes before the armed tick's time is of an
// earlier arming and no tick; one at the tick's time is the tick, judged by the tick timer's
// own monotonic clock, which must be fine enough to tell. The test's clock is the wall clock.
TEST_F(TickTimerTest, AWakeUpBeforeTheArmedTenthIsStaleAndOneAtItIsTheTick) {
    for (const Wake wake : {Wake::SetTimer, Wake::Posted}) {
        SCOPED_TRACE(wake == Wake::SetTimer ? "WM_TIMER" : "posted by the wait thread");
        TickTimer timer(timerControls[0], window_, 1);
        ASSERT_TRUE(timer.start());
        WallTime armedAt = lastReading;
        std::chrono::nanoseconds least = kFirstLeast;
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const WallTime due = armedAt + untilTick(armedAt, kInterval, least);
            // At once after arming: a stale one. Taken, it must at least be at its time.
            if (timer.take(wake)) {
                EXPECT_GE(timetext::wallNow(), due)
                    << "a wake-up before its tenth taken as its tick";
                // Nothing is armed until armNext: the round goes on from there.
            } else {
                const WallTime at = waitForTheTick(armedAt, least);
                EXPECT_TRUE(timer.take(wake))
                    << "a wake-up " << (at - due).count() / 1000 << " us past its time refused";
            }
            ASSERT_TRUE(timer.armNext());
            armedAt = lastReading;
            least = kNextLeast;
        }
        timer.stop();
        EXPECT_FALSE(timer.take(wake));
    }
}

// The wall clock at or past `t`, waited for with the wall clock alone.
void waitUntil(WallTime t) {
    for (WallTime now = timetext::wallNow(); now < t; now = timetext::wallNow()) {
        Sleep(t - now > milliseconds(2) ? 1 : 0);
    }
}

// A wake-up a little before its time, within what the system's clocks may disagree by, is
// taken; but the tick, aimed only kTickMargin past its tenth, runs no sooner than its time, or
// it would read the tenth before (at a new second, the second before).
TEST_F(TickTimerTest, AWakeUpTakenJustBeforeItsTimeTicksNoSoonerThanItsTime) {
    for (const Wake wake : {Wake::Waited, Wake::Posted, Wake::SetTimer}) {
        SCOPED_TRACE(wake == Wake::Waited   ? "the message loop's wait"
                     : wake == Wake::Posted ? "posted by the wait thread"
                                            : "WM_TIMER");
        TickTimer timer(timerControls[0], window_, 1);
        ASSERT_TRUE(timer.start());
        WallTime armedAt = lastReading;
        std::chrono::nanoseconds least = kFirstLeast;
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const WallTime due = armedAt + untilTick(armedAt, kInterval, least);
            waitUntil(due - milliseconds(1));
            if (timer.take(wake)) {
                const WallTime ticked = timetext::wallNow();
                EXPECT_GE(ticked, due)
                    << "the tick ran " << (due - ticked).count() / 1000 << " us before its time";
            } else {
                waitUntil(due);
                ASSERT_TRUE(timer.take(wake));
            }
            ASSERT_TRUE(timer.armNext());
            armedAt = lastReading;
            least = kNextLeast;
        }
        timer.stop();
    }
}

// The waitable timer runs on by whole intervals while its ticks fall on the tenths; a step of
// the wall clock moves the tenths, and the tick after it comes on the new ones, never before
// the one it was armed for. Stepped to 90 ms into a tenth, the next tick is due 110 ms on,
// after the next whole interval. Each tick is the message loop's wait on the waitable timer.
TEST_F(TickTimerTest, AStepOfTheWallClockIsCaughtAtTheNextTick) {
    for (const std::chrono::milliseconds step : {milliseconds(90), milliseconds(-910)}) {
        SCOPED_TRACE("stepped by " + std::to_string(step.count()) + " ms");
        clockStep = {};
        TickTimer timer(timerControls[0], window_, 1);
        ASSERT_TRUE(timer.start());
        for (int tick = 0; tick < 3; ++tick) {
            ASSERT_EQ(WaitForSingleObject(timer.armedWaitable(), 30000), WAIT_OBJECT_0);
            ASSERT_TRUE(timer.take(Wake::Waited));
            if (tick == 2) clockStep = step;
            ASSERT_TRUE(timer.armNext());
        }
        const WallTime armedAt = lastReading;
        const WallTime due = armedAt + untilTick(armedAt, kInterval, kNextLeast);
        ASSERT_EQ(WaitForSingleObject(timer.armedWaitable(), 30000), WAIT_OBJECT_0);
        ASSERT_TRUE(timer.take(Wake::Waited));
        const WallTime ticked = timetext::wallNow();
        EXPECT_GE(ticked, due) << "the tick after the step came " << (due - ticked).count() / 1000
                               << " us before its time";
        timer.stop();
    }
}

// A tick that begins a second is aimed sooner than its time, by about as much as the waitable
// timer's wake-ups came late (under Wine always some: the wine server rounds a wait up to whole
// milliseconds), and still runs no sooner than its time; every other tick is aimed at its time.
TEST_F(TickTimerTest, ATickThatBeginsASecondIsAimedSoonerAndStillRunsOnItsTenth) {
    armings.clear();
    TickTimer timer(timerControls[0], window_, 1);
    ASSERT_TRUE(timer.start());
    std::vector<WallTime> taken;
    for (int tick = 0; tick < 25; ++tick) {
        ASSERT_EQ(WaitForSingleObject(timer.armedWaitable(), 30000), WAIT_OBJECT_0);
        ASSERT_TRUE(timer.take(Wake::Waited));
        taken.push_back(timetext::wallNow());
        ASSERT_TRUE(timer.armNext());
    }
    timer.stop();
    expectOnTheTenths(taken);
    int seconds = 0;
    for (std::size_t i = 0; i < armings.size(); ++i) {
        const Arming& arming = armings[i];
        const std::chrono::nanoseconds wait =
            untilTick(arming.reading, kInterval, i == 0 ? kFirstLeast : kNextLeast);
        const std::chrono::nanoseconds aimed(-arming.due * 100);
        const std::chrono::nanoseconds lead = wait - aimed;  // to 100 ns
        const auto tick = (arming.reading + wait).time_since_epoch() - kTickMargin;
        const bool beginsSecond = tick % std::chrono::seconds(1) == std::chrono::nanoseconds{};
        SCOPED_TRACE("arming " + std::to_string(i) + ", " + std::to_string(lead.count()) +
                     " ns before its tick");
        if (beginsSecond && i == 0) {
            EXPECT_LE(lead, std::chrono::nanoseconds{}) << "a lead before any wake-up was seen";
        } else if (beginsSecond) {
            ++seconds;
            EXPECT_GT(lead, std::chrono::microseconds(25));
            EXPECT_LE(lead, std::chrono::microseconds(1500));
        } else {
            EXPECT_GT(lead, -std::chrono::nanoseconds(100));
            EXPECT_LE(lead, std::chrono::nanoseconds{});
        }
    }
    // 25 ticks span two whole seconds at least, each armed for apart.
    EXPECT_GE(seconds, 2);
}

// SetWaitableTimer failing after the first arming drops the waitable timer for SetTimer alone.
// A post of the wait thread from before, held in the queue behind a tick that WM_TIMER served,
// is of an arming before: no tick, though no waitable timer is left to tell its time by.
TEST_F(TickTimerTest, APostHeldFromBeforeTheWaitableTimerFailedIsNoTick) {
    TickTimer timer(timerControls[0], window_, 1);
    ASSERT_TRUE(timer.start());
    waitForTheTick(lastReading, kFirstLeast);
    ASSERT_TRUE(timer.take(Wake::SetTimer));
    refusals.arming = true;
    ASSERT_TRUE(timer.armNext());
    const WallTime armedAt = lastReading;
    EXPECT_EQ(timer.armedWaitable(), nullptr) << "no waitable timer after SetWaitableTimer failed";
    EXPECT_FALSE(timer.take(Wake::Posted)) << "the post held from before taken as a tick";
    waitForTheTick(armedAt, kNextLeast);
    EXPECT_TRUE(timer.take(Wake::SetTimer)) << "SetTimer's tick at its time refused";
    ASSERT_TRUE(timer.armNext());
    timer.stop();
}

// The system's modal loops (the menu bar tracked, the window moved by keyboard) dispatch our
// messages but wait on no timer of ours: SetTimer gives nothing here, so every tick in them is
// the waitable timer's, posted by the wait thread. The fifth tick ends the loop; a guard ends
// it if no tick comes at all.
struct ModalLoop {
    const char* name;
    WPARAM command;
};

void CALLBACK endTheLoop(HWND, UINT, UINT_PTR, DWORD) {
    EndMenu();
    PostMessageW(GetActiveWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
}

bool TimerTest::fiveTicksInModalLoop(WPARAM command) {
    const HWND hwnd = show();
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
    runUntil(1);  // started
    ticks.clear();
    bool ended = false;
    afterTick = [&] {
        if (ticks.size() != 5) return;
        ended = true;
        EndMenu();
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    };
    const UINT_PTR guard = SetTimer(nullptr, 0, 10'000, endTheLoop);
    SendMessageW(hwnd, WM_SYSCOMMAND, command, 0);
    KillTimer(nullptr, guard);
    afterTick = nullptr;
    return ended;
}

TEST_F(TimerTest, TicksInTheSystemsModalLoopsComeOnTheTenths) {
    for (const ModalLoop loop : {ModalLoop{"menu bar", SC_KEYMENU}, ModalLoop{"moving", SC_MOVE}}) {
        SCOPED_TRACE(loop.name);
        TearDown();
        SetUp();
        refusals.setTimerTicks = false;
        EXPECT_TRUE(fiveTicksInModalLoop(loop.command))
            << "the loop ended after " << ticks.size() << " ticks, before the fifth";
        expectOnTheTenths(ticks);
    }
}

// Where the system gives no wait thread, the modal loops tick by SetTimer, and the message loop
// after them takes the waitable timer's signal itself, once a tick: a signal left from a tick
// that WM_TIMER served would tick again at once, in the same tenth.
TEST_F(TimerTest, WithoutAWaitThreadTheModalLoopsTickBySetTimerAndTheLoopOnceATenth) {
    for (const ModalLoop loop : {ModalLoop{"menu bar", SC_KEYMENU}, ModalLoop{"moving", SC_MOVE}}) {
        SCOPED_TRACE(loop.name);
        TearDown();
        SetUp();
        refusals.waitThread = true;
        EXPECT_TRUE(fiveTicksInModalLoop(loop.command))
            << "the loop ended after " << ticks.size() << " ticks, before the fifth";
        EXPECT_EQ(waitsAsked, 1) << "a wait thread asked for once, for the loop";
        runUntil(10);  // the message loop again
        expectOnTheTenths(ticks);
    }
}

// A modal loop that the window is not told of, as a library's or a message box's, run from a
// message that the message loop dispatched: it waits on no timer of ours and no wait thread
// is asked for, so SetTimer must be armed beside the waitable timer, and ticks there.
bool guardFired = false;
std::size_t ownLoopTicks = 0;
void CALLBACK endTheOwnLoop(HWND, UINT, UINT_PTR, DWORD) {
    guardFired = true;
}
void CALLBACK runAnOwnLoop(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    const UINT_PTR guard = SetTimer(nullptr, 0, 10'000, endTheOwnLoop);
    MSG message{};
    while (ticks.size() < 5 && !guardFired && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    KillTimer(nullptr, guard);
    ownLoopTicks = ticks.size();
}

TEST_F(TimerTest, AModalLoopTheWindowIsNotToldOfTicksOnTheTenths) {
    show();
    runUntil(1);  // started, by the message loop's own wait
    ticks.clear();
    guardFired = false;
    ownLoopTicks = 0;
    SetTimer(nullptr, 0, 1, runAnOwnLoop);
    runUntil(5);
    EXPECT_FALSE(guardFired) << "the loop ticked " << ownLoopTicks << " times, not five";
    EXPECT_EQ(waitsAsked, 0);
    expectOnTheTenths(ticks);
}

}  // namespace
