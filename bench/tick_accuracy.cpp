// Tick accuracy of the real clock window over a whole run, built and run as the program does.
// - Its clock source reads the system clock and notes the steady clock at each reading.
// - A tick is the first reading after a gap: its four probes and the next arming follow within
//   microseconds (the very first reading arms the timer).
// - Prints each tick's lateness against an ideal 100 ms schedule from the first tick, and the
//   drift per minute: the last tick's lateness less the first's, and the fitted slope.
// - A thread beside it sleeps to absolute 100 ms deadlines: the machine's own timer lateness,
//   to tell a late event loop from a busy machine.
// --series prints every tick.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "clock/clock_window.h"
#include "platform/backend.h"
#include "platform/qt/backend.h"
#include "timetext/timetext.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr auto kGap = std::chrono::milliseconds(20);  // far above the probes, far below a tick
constexpr double kIntervalMs = 100.0;

double ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    double meanInterval = 0, p50 = 0, p99 = 0, max = 0, drift = 0, fitted = 0, runMs = 0;
};

// Lateness of each tick against the schedule of the first; figures over them.
Figures measure(const std::vector<Steady::time_point>& ticks, std::vector<double>& lateness) {
    Figures f;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        lateness.push_back(ms(ticks[i] - ticks.front()) - static_cast<double>(i) * kIntervalMs);
    }
    f.runMs = ms(ticks.back() - ticks.front());
    f.meanInterval = f.runMs / static_cast<double>(ticks.size() - 1);
    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    const auto percentile = [&](double p) {
        const auto rank =
            static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    };
    f.p50 = percentile(0.50);
    f.p99 = percentile(0.99);
    f.max = sorted.back();
    f.drift = (lateness.back() - lateness.front()) / f.runMs * 60000.0;
    // The least-squares slope of lateness over time: a drift that one late tick cannot fake.
    double meanT = 0, meanL = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        meanT += ms(ticks[i] - ticks.front());
        meanL += lateness[i];
    }
    meanT /= static_cast<double>(ticks.size());
    meanL /= static_cast<double>(ticks.size());
    double covariance = 0, variance = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double t = ms(ticks[i] - ticks.front()) - meanT;
        covariance += t * (lateness[i] - meanL);
        variance += t * t;
    }
    f.fitted = covariance / variance * 60000.0;
    return f;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool series = argc > 1 && std::strcmp(argv[1], "--series") == 0;
    std::vector<Steady::time_point> readings;
    readings.reserve(1 << 16);
    timetext::setClockSource([&readings] {
        readings.push_back(Steady::now());
        return std::chrono::system_clock::now();
    });

    std::atomic<bool> done{false};
    std::vector<Steady::time_point> wakes;
    wakes.reserve(1 << 12);
    std::thread control([&] {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);  // steady_clock is CLOCK_MONOTONIC here
        while (!done) {
            deadline.tv_nsec += 100'000'000;
            if (deadline.tv_nsec >= 1'000'000'000) {
                deadline.tv_nsec -= 1'000'000'000;
                ++deadline.tv_sec;
            }
            // The bare system call: libfaketime, when preloaded, wraps the library's.
            syscall(SYS_clock_nanosleep, CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
            wakes.push_back(Steady::now());
        }
    });

    QApplication app(argc, argv);
    platform::qt::QtBackend backend;
    platform::installBackend(&backend);
    std::unique_ptr<platform::Form> startup;
    int status = backend.endStatus();
    if (platform::showStartupWindow(clockwindow::form1(), startup)) status = QApplication::exec();
    timetext::setClockSource(nullptr);
    done = true;
    control.join();

    std::vector<Steady::time_point> ticks;
    for (std::size_t i = 1; i < readings.size(); ++i) {
        if (i == 1 || readings[i] - readings[i - 1] > kGap) ticks.push_back(readings[i]);
    }
    if (ticks.size() < 2 || wakes.size() < 2) {
        std::fprintf(stderr, "tick_accuracy: only %zu ticks\n", ticks.size());
        return 1;
    }
    std::vector<double> lateness, controlLateness;
    const Figures f = measure(ticks, lateness);
    const Figures c = measure(wakes, controlLateness);
    if (series) {
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            std::printf("%zu %.3f %.3f\n", i, ms(ticks[i] - ticks.front()), lateness[i]);
        }
    }
    std::printf(
        "ticks=%zu run_s=%.2f mean_interval_ms=%.3f p50_late_ms=%.3f p99_late_ms=%.3f "
        "max_late_ms=%.3f drift_ms_per_min=%.3f fitted_drift_ms_per_min=%.3f "
        "control_p99_late_ms=%.3f control_max_late_ms=%.3f exit=%d\n",
        ticks.size(), f.runMs / 1000.0, f.meanInterval, f.p50, f.p99, f.max, f.drift, f.fitted,
        c.p99, c.max, status);
    return status;
}
