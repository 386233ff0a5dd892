#pragma once

// The About picture where the DPI calls for no rendering of its own (120 to 191 dpi, as 144):
// the picture on screen against one resampled here, independently of the product's drawing.
#include <windows.h>

#include <string>

#include "checks.h"
#include "screen.h"

namespace probe {

// The image at another size by bilinear interpolation: destination pixel x samples the source
// at x * source / destination (y alike), between the two pixels around that point, the last
// one at the edge.
Pixels bilinear(const Pixels& image, int width, int height);

void checkResampledPicture(HWND box, const std::wstring& pictureDir, UINT dpi, Checks& checks);

}  // namespace probe
