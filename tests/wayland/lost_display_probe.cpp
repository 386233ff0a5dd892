// Qt's report of a lost display, made by two threads at once once the display was found, as
// Qt's Wayland client makes it: what the clock's handler makes of it. Anything after the two
// reports (main's own line, a static's destructor) shows a program that went on.
//   lost_display_probe TEXT
#include <QApplication>
#include <QString>
#include <barrier>
#include <cstdio>
#include <thread>

#include "platform/qt/display_check.h"

namespace {
struct SaysWhenDestroyed {
    SaysWhenDestroyed(const SaysWhenDestroyed&) = delete;
    SaysWhenDestroyed& operator=(const SaysWhenDestroyed&) = delete;
    SaysWhenDestroyed() = default;
    ~SaysWhenDestroyed() { std::fputs("probe: destructors ran\n", stderr); }
};
const SaysWhenDestroyed saysWhenDestroyed;
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) return 2;
    const QString text = QString::fromLocal8Bit(argv[1]);
    platform::qt::watchForNoDisplay();
    const QApplication app(argc, argv);
    platform::qt::displayFound();
    std::barrier together(2);
    const auto report = [&] {
        together.arrive_and_wait();
        qWarning("%s", qPrintable(text));
    };
    std::thread first(report);
    std::thread second(report);
    first.join();
    second.join();
    std::fputs("probe: main went on\n", stderr);
    return 0;
}
