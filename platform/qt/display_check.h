#pragma once

// Without a display Qt ends the program with an abort and a core dump while it builds the
// application object. Between these two calls its messages are held back: if it finds no
// display, the program says so in one line on standard error and exits with status 1; where
// the display answers and Qt's platform itself failed (a plugin missing), Qt's own lines go out,
// and so they do otherwise. Should the display be lost later, the program ends with Qt's one
// line on standard error and status 1, at once.

namespace platform::qt {

// Before the QApplication is constructed.
void watchForNoDisplay();

// Once the QApplication is constructed.
void displayFound();

// Once the program's windows are gone, with the status it ends with: on Wayland, the program
// ends here, before the QApplication's end.
void programEnds(int status);

}  // namespace platform::qt
