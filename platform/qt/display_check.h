#pragma once

// Without a display Qt ends the program with an abort and a core dump while it builds the
// application object. Between these two calls its messages are held back: if it finds no
// display, the program says so in one line on standard error and exits with status 1;
// otherwise the held messages go out as usual.

namespace platform::qt {

// Before the QApplication is constructed.
void watchForNoDisplay();

// Once the QApplication is constructed.
void displayFound();

}  // namespace platform::qt
