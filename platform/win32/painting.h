#pragma once

// What a window paints itself: its background, labels' colours and the pictures.

#include <windows.h>

#include <map>

#include "platform/definition.h"
#include "platform/win32/controls.h"
#include "platform/win32/handles.h"

namespace platform::win32 {

// What a window or label without a colour of its own is painted in.
inline constexpr int kDefaultBackground = COLOR_BTNFACE;

// A window's brushes for its colours, made once and kept for as long as the window.
class Brushes {
  public:
    HBRUSH of(const Colour& colour, int defaultIndex);

  private:
    std::map<COLORREF, BrushHandle> own_;
};

// WM_CTLCOLORSTATIC of a label with a background of its own: its colours set on the DC, and
// the brush to paint it with.
LRESULT paintLabel(HDC dc, const Child& child, Brushes& brushes);

// WM_DRAWITEM of an image control, on `background`, at the window's DPI.
void drawPicture(const DRAWITEMSTRUCT& item, const Child& child, HBRUSH background, UINT dpi);

}  // namespace platform::win32
