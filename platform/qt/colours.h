#pragma once

#include <QColor>
#include <QPalette>

namespace platform::qt {

// The colour Qt's palette gives for a window system colour number.
QColor systemColour(int index, const QPalette& palette);

}  // namespace platform::qt
