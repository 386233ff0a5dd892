#pragma once

// Where things go, decided once for every backend: pixels from twips, the tab order, a centred
// window's place, and which picture a screen's density calls for. Backends carry these out.

#include <span>
#include <vector>

#include "platform/definition.h"

namespace platform {

// 96 dpi: one logical pixel is one device pixel, 15 twips.
inline constexpr double kBaseDpi = 96.0;

// The pixels of a length in twips at this many dots per inch, rounded to the nearest.
int twipsToPixels(int twips, double dpi);
Rect toPixels(const Rect& twips, double dpi);

// Controls in tab order: those with a tab index by it, then the others in definition order.
std::vector<const ControlDef*> inTabOrder(std::span<const ControlDef> controls);

// Only text boxes take the keyboard focus; labels, pictures and timers are passed over.
constexpr bool takesFocus(ControlKind kind) {
    return kind == ControlKind::TextBox;
}

// The top-left corner of a centred window of this outer size in the work area (the primary
// screen less its panels): a window too big for it keeps its top-left corner inside.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(Point, Point) = default;
};
Point centredIn(const Rect& workArea, int width, int height);

// Pictures and icons come at 1x and 2x. The 2x rendering serves any density above 1 logical
// pixel per device pixel; either is drawn at the picture's own size in logical pixels.
int renderingScale(double devicePixelsPerLogical);

}  // namespace platform
