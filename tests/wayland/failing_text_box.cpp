// Preloaded into the clock by the Wayland start-up failure test: every text the program sets in
// a text box throws, as an error no handler traps, so that the clock fails while it builds its
// window, reports it, and must end with the error's status.
#include <QLineEdit>
#include <QString>
#include <stdexcept>

// The program's own calls come here before Qt's.
void QLineEdit::setText(const QString& /*text*/) {
    throw std::runtime_error("a text box that cannot take its text");
}
