#include "platform/win32/painting.h"

#include <algorithm>
#include <variant>

#include "platform/contrast.h"
#include "platform/layout.h"

namespace platform::win32 {

namespace {

Rgb toRgb(COLORREF colour) {
    return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// The colour a definition names, or the system colour of that index for the default one.
COLORREF colourOf(const Colour& colour, int defaultIndex) {
    if (const auto* rgb = std::get_if<Rgb>(&colour)) return RGB(rgb->red, rgb->green, rgb->blue);
    if (const auto* system = std::get_if<SystemColour>(&colour)) return GetSysColor(system->index);
    return GetSysColor(defaultIndex);
}

}  // namespace

HBRUSH Brushes::of(const Colour& colour, int defaultIndex) {
    if (const auto* rgb = std::get_if<Rgb>(&colour)) {
        const COLORREF value = RGB(rgb->red, rgb->green, rgb->blue);
        BrushHandle& brush = own_[value];
        if (!brush) brush.reset(CreateSolidBrush(value));
        if (brush) return brush.get();
    } else if (const auto* system = std::get_if<SystemColour>(&colour)) {
        // The system's own brushes follow colour scheme changes and are never deleted.
        if (const HBRUSH brush = GetSysColorBrush(system->index)) return brush;
    }
    return GetSysColorBrush(defaultIndex);
}

LRESULT paintLabel(HDC dc, const Child& child, Brushes& brushes) {
    const Colour& background = child.definition->background;
    const COLORREF back = colourOf(background, kDefaultBackground);
    const Rgb text = readableTextColour(toRgb(GetSysColor(COLOR_WINDOWTEXT)), toRgb(back));
    SetTextColor(dc, RGB(text.red, text.green, text.blue));
    SetBkColor(dc, back);
    SetBkMode(dc, OPAQUE);
    return reinterpret_cast<LRESULT>(brushes.of(background, kDefaultBackground));
}

void drawPicture(const DRAWITEMSTRUCT& item, const Child& child, HBRUSH background, UINT dpi) {
    // Like a windowless image, the box shows the window's background around the picture.
    FillRect(item.hDC, &item.rcItem, background);
    // At its own size in logical pixels from the top-left corner, cut off by the box: from the
    // rendering the DPI calls for, which at 96 and 192 dpi is drawn pixel for pixel.
    const int ownWidth =
        MulDiv(child.picture->width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    const int ownHeight =
        MulDiv(child.picture->height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    const bool twice =
        child.picture2x && renderingScale(dpi / static_cast<double>(USER_DEFAULT_SCREEN_DPI)) == 2;
    const Picture& picture = twice ? *child.picture2x : *child.picture;
    MemoryDc memory(CreateCompatibleDC(item.hDC));
    if (!memory) return;
    Selection selected(memory.get(), picture.bitmap.get());
    const int width = std::min<int>(ownWidth, item.rcItem.right - item.rcItem.left);
    const int height = std::min<int>(ownHeight, item.rcItem.bottom - item.rcItem.top);
    if (picture.width == ownWidth && picture.height == ownHeight) {
        BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, memory.get(), 0, 0,
               SRCCOPY);
    } else {
        // Any other DPI: the nearest rendering, smoothly resampled to the size.
        SetStretchBltMode(item.hDC, HALFTONE);
        SetBrushOrgEx(item.hDC, 0, 0, nullptr);
        StretchBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, memory.get(), 0, 0,
                   MulDiv(width, picture.width, ownWidth),
                   MulDiv(height, picture.height, ownHeight), SRCCOPY);
    }
}

}  // namespace platform::win32
