// The program's entry: the start-up window, shown, and the event loop.
#include <QApplication>

#include "clock/clock_window.h"
#include "platform/qt/backend.h"
#include "platform/qt/display_check.h"

// Passes the event loop to runProgram as a callback; the status that comes back goes to
// programEnds, then becomes the exit code.
int main(int argc, char* argv[]) {
    // Must precede QApplication, whose constructor aborts the process when no platform plugin can
    // start.
    platform::qt::watchForNoDisplay();
    QApplication app(argc, argv);
    platform::qt::displayFound();
    QApplication::setApplicationName(QStringLiteral("clock"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.clock_developers.clock"));
    // Declared after app, so it is destroyed while QApplication still exists.
    platform::qt::QtBackend backend;
    const int status =
        platform::runProgram(backend, clockwindow::form1(), [] { return QApplication::exec(); });
    platform::qt::programEnds(status);
    return status;
}
