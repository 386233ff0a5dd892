/*
 * Works out pixel sizes, tab order, window placement and picture scale from plain numbers, keeping
 * no state.
 */
#include "platform/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

int twipsToPixels(int twips, double dpi) {
    // An inch is 1440 twips: 375 twips make 25 pixels at 96 dpi and 31 (from 31.25) at 120.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

Rect toPixels(const Rect& twips, double dpi) {
    return Rect{twipsToPixels(twips.left, dpi), twipsToPixels(twips.top, dpi),
                twipsToPixels(twips.width, dpi), twipsToPixels(twips.height, dpi)};
}

std::vector<const ControlDef*> inTabOrder(std::span<const ControlDef> controls) {
    std::vector<const ControlDef*> ordered;
    for (const ControlDef& control : controls) ordered.push_back(&control);
    // Controls without an index share the largest key, and the stable sort keeps them in
    // definition order.
    const auto key = [](const ControlDef* c) { return c->tabIndex < 0 ? INT_MAX : c->tabIndex; };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const ControlDef* a, const ControlDef* b) { return key(a) < key(b); });
    return ordered;
}

Point centredIn(const Rect& workArea, int width, int height) {
    // A window 1000 wide in an area 800 wide would start 100 to the left; max holds it at the
    // edge.
    return Point{std::max(workArea.left, workArea.left + (workArea.width - width) / 2),
                 std::max(workArea.top, workArea.top + (workArea.height - height) / 2)};
}

int renderingScale(double devicePixelsPerLogical) {
    return devicePixelsPerLogical > 1.0 ? 2 : 1;
}

}  // namespace platform
