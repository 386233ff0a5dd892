#pragma once

// Pictures as pixels: decoded from a file as clock.exe decodes them, read back from the
// screen, and compared.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace probe {

// An image as 32 bpp BGRA rows, top to bottom.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> bgra;
};

// An image file decoded with WIC; empty on failure. Needs COM on this thread.
Pixels decodeFile(const std::wstring& path);
// What the screen shows in a window's client area.
Pixels onScreen(HWND hwnd);
// Every pixel doubled in both directions: what a 2x picture made from the 1x one looks like.
Pixels doubled(const Pixels& image);
// The largest difference of one colour channel between two images of one size, or 256.
int largestDifference(const Pixels& a, const Pixels& b);
// The largest difference between what the window shows and the image, once it shows it within
// the tolerance, or after 3 s of waiting for it to paint.
int shownDifference(HWND hwnd, const Pixels& expected, int tolerance);

}  // namespace probe
