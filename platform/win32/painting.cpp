// What the window paints itself: its background, labels' colours and the pictures.
#include <algorithm>
#include <optional>
#include <variant>

#include "platform/contrast.h"
#include "platform/win32/win32_backend.h"

namespace platform::win32 {

namespace {

constexpr int kDefaultBackground = COLOR_BTNFACE;

Rgb toRgb(COLORREF colour) {
    return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

}  // namespace

COLORREF Win32Window::colourOf(const Colour& colour, int defaultIndex) {
    if (const auto* rgb = std::get_if<Rgb>(&colour)) return RGB(rgb->red, rgb->green, rgb->blue);
    if (const auto* system = std::get_if<SystemColour>(&colour)) return GetSysColor(system->index);
    return GetSysColor(defaultIndex);
}

HBRUSH Win32Window::brushOf(const Colour& colour, int defaultIndex) {
    if (const auto* rgb = std::get_if<Rgb>(&colour)) {
        const COLORREF value = RGB(rgb->red, rgb->green, rgb->blue);
        BrushHandle& brush = brushes_[value];
        if (!brush) brush.reset(CreateSolidBrush(value));
        if (brush) return brush.get();
    } else if (const auto* system = std::get_if<SystemColour>(&colour)) {
        // The system's own brushes follow colour scheme changes and are never deleted.
        if (const HBRUSH brush = GetSysColorBrush(system->index)) return brush;
    }
    return GetSysColorBrush(defaultIndex);
}

LRESULT Win32Window::paintLabel(HDC dc, const Child& child) {
    const Colour& background = child.definition->background;
    const COLORREF back = colourOf(background, kDefaultBackground);
    const Rgb text = readableTextColour(toRgb(GetSysColor(COLOR_WINDOWTEXT)), toRgb(back));
    SetTextColor(dc, RGB(text.red, text.green, text.blue));
    SetBkColor(dc, back);
    SetBkMode(dc, OPAQUE);
    return reinterpret_cast<LRESULT>(brushOf(background, kDefaultBackground));
}

void Win32Window::drawPicture(const DRAWITEMSTRUCT& item) {
    const Child* child = childOf(item.hwndItem);
    // Like a windowless image, the box shows the window's background around the picture.
    FillRect(item.hDC, &item.rcItem, brushOf(definition().background, kDefaultBackground));
    // At its own size in logical pixels from the top-left corner, cut off by the box: from the
    // rendering the DPI calls for, which at 96 and 192 dpi is drawn pixel for pixel.
    const int ownWidth =
        MulDiv(child->picture->width, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
    const int ownHeight =
        MulDiv(child->picture->height, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
    const bool twice = child->picture2x &&
                       renderingScale(dpi_ / static_cast<double>(USER_DEFAULT_SCREEN_DPI)) == 2;
    const Picture& picture = twice ? *child->picture2x : *child->picture;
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

std::optional<LRESULT> Win32Window::onPaint(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLORSTATIC) {
        const Child* child = childOf(reinterpret_cast<HWND>(lParam));
        if (child && child->definition->kind == ControlKind::Label &&
            !std::holds_alternative<DefaultColour>(child->definition->background)) {
            return paintLabel(reinterpret_cast<HDC>(wParam), *child);
        }
        return std::nullopt;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const Child* child = childOf(item->hwndItem);
        if (!child || !child->picture) return std::nullopt;
        drawPicture(*item);
        return TRUE;
    }
    RECT client{};  // WM_ERASEBKGND
    GetClientRect(hwnd_, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client,
             brushOf(definition().background, kDefaultBackground));
    return 1;
}

}  // namespace platform::win32
