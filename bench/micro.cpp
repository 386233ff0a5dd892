// In-process costs: one tick of the clock window, on the in-memory backend and on real Qt
// widgets, and the two patterns a tick lays out. Qt runs offscreen unless QT_QPA_PLATFORM says
// otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <memory>

#include "clock/clock_window.h"
#include "double/fake_platform.h"
#include "platform/backend.h"
#include "platform/qt/backend.h"
#include "timetext/timetext.h"

namespace {

using namespace std::chrono_literals;

// Readings 100 ms apart, as the timer takes them, kept within seconds 1..14 of a minute so that
// no tick ends the run.
class SteppingClock {
  public:
    SteppingClock() {
        timetext::setClockSource([this] { return base_ + (step_ % 140) * 100ms; });
    }
    ~SteppingClock() { timetext::setClockSource(nullptr); }
    void next() { ++step_; }

  private:
    std::chrono::system_clock::time_point base_ = fake::localTime(2024, 1, 5, 9, 7, 1);
    long step_ = 0;
};

void BM_TickInMemory(benchmark::State& state) {
    SteppingClock clock;
    fake::FakeBackend backend;
    fake::FakeWindow& window = backend.start(clockwindow::form1());
    for (auto _ : state) {
        clock.next();
        platform::deliver(clockwindow::onTick, window);
        backend.log.clear();  // the double records every operation; keep that bounded
    }
    if (backend.endStatus) state.SkipWithError("a tick ended the run");
}
BENCHMARK(BM_TickInMemory)->Unit(benchmark::kMicrosecond);

// The real clock window, built as the program builds it; its timer is stopped and the tick
// handler driven directly. With paint, each tick's repaint is let through as well.
void tickOnQt(benchmark::State& state, bool paint) {
    SteppingClock clock;
    platform::qt::QtBackend backend;
    platform::installBackend(&backend);
    std::unique_ptr<platform::Form> form;
    if (!platform::showStartupWindow(clockwindow::form1(), form)) {
        state.SkipWithError("the clock window was not shown");
        return;
    }
    platform::qt::QtWindow* window = static_cast<platform::qt::QtForm&>(*form).window();
    window->stopTimers();
    QCoreApplication::processEvents();  // the first paint is not a tick's
    for (auto _ : state) {
        clock.next();
        platform::deliver(clockwindow::onTick, *window);
        if (paint) QCoreApplication::processEvents();
    }
    if (platform::runEnded()) state.SkipWithError("a tick ended the run");
}

void BM_TickQt(benchmark::State& state) {
    tickOnQt(state, false);
}
BENCHMARK(BM_TickQt)->Unit(benchmark::kMicrosecond);

void BM_TickQtWithPaint(benchmark::State& state) {
    tickOnQt(state, true);
}
BENCHMARK(BM_TickQtWithPaint)->Unit(benchmark::kMicrosecond);

const timetext::Moment kMoment{2024, 1, 5, 9, 7, 3};

void BM_FormatDate(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(timetext::formatMoment(kMoment, "dd.mm.yy"));
}
BENCHMARK(BM_FormatDate);

void BM_FormatTime(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(timetext::formatMoment(kMoment, "hh:mm:ss"));
}
BENCHMARK(BM_FormatTime);

void BM_ReadNow(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(timetext::readNow());
}
BENCHMARK(BM_ReadNow);

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
