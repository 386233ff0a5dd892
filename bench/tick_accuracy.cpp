// Tick accuracy of the real clock window over a whole run: built and run as the program does,
// with a clock source that reads the system clock and notes the steady clock at each reading.
// A tick's own reading is the first after a gap; its four probes follow within microseconds.
// Prints the ticks' lateness against an ideal 100 ms schedule counted from the first tick, and
// the drift: the last tick's lateness less the first's, and the fitted slope, per minute.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "clock/clock_window.h"
#include "platform/backend.h"
#include "platform/qt/qt_backend.h"
#include "timetext/timetext.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr auto kGap = std::chrono::milliseconds(20);  // far above the probes, far below a tick
constexpr double kIntervalMs = 100.0;

double ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<Steady::time_point> readings;
    readings.reserve(1 << 16);
    timetext::setClockSource([&readings] {
        readings.push_back(Steady::now());
        return std::chrono::system_clock::now();
    });

    QApplication app(argc, argv);
    platform::qt::QtBackend backend;
    platform::installBackend(&backend);
    std::unique_ptr<platform::Form> startup;
    int status = backend.exitStatus();
    if (platform::showStartupWindow(platform::startupWindow(), startup)) status = QApplication::exec();
    timetext::setClockSource(nullptr);

    std::vector<Steady::time_point> ticks;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (i == 0 || readings[i] - readings[i - 1] > kGap) ticks.push_back(readings[i]);
    }
    if (ticks.size() < 2) {
        std::fprintf(stderr, "tick_accuracy: only %zu ticks\n", ticks.size());
        return 1;
    }
    std::vector<double> lateness;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        lateness.push_back(ms(ticks[i] - ticks.front()) - static_cast<double>(i) * kIntervalMs);
    }
    const double runMs = ms(ticks.back() - ticks.front());
    const double meanInterval = runMs / static_cast<double>(ticks.size() - 1);
    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    const auto percentile = [&](double p) {
        const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    };
    const double driftPerMinute = (lateness.back() - lateness.front()) / runMs * 60000.0;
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
    const double fittedPerMinute = covariance / variance * 60000.0;
    std::printf("ticks=%zu run_s=%.2f mean_interval_ms=%.3f p50_late_ms=%.3f p99_late_ms=%.3f "
                "max_late_ms=%.3f drift_ms_per_min=%.3f fitted_drift_ms_per_min=%.3f exit=%d\n",
                ticks.size(), runMs / 1000.0, meanInterval, percentile(0.50), percentile(0.99),
                sorted.back(), driftPerMinute, fittedPerMinute, status);
    return status;
}
