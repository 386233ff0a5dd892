#include "resampled.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace probe {

namespace {

// One channel (0 blue, 1 green, 2 red) of a pixel.
double channel(const Pixels& image, int x, int y, int c) {
    return static_cast<double>((image.bgra[std::size_t(y) * image.width + x] >> (8 * c)) & 0xFF);
}

// Where destination pixel I samples along an axis: the source pixel before that point, the one
// after it (the last at the edge) and how far between them it lies.
struct Sample {
    int before;
    int after;
    double fraction;
};

Sample sampleAt(int i, int from, int to) {
    const double u = std::min(static_cast<double>(i) * from / to, from - 1.0);
    const int before = static_cast<int>(u);
    return Sample{before, std::min(before + 1, from - 1), u - before};
}

}  // namespace

Pixels bilinear(const Pixels& image, int width, int height) {
    Pixels out{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    if (image.bgra.empty()) return Pixels{};
    for (int y = 0; y < height; ++y) {
        const Sample v = sampleAt(y, image.height, height);
        for (int x = 0; x < width; ++x) {
            const Sample u = sampleAt(x, image.width, width);
            std::uint32_t pixel = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const double top = channel(image, u.before, v.before, c) * (1 - u.fraction) +
                                   channel(image, u.after, v.before, c) * u.fraction;
                const double bottom = channel(image, u.before, v.after, c) * (1 - u.fraction) +
                                      channel(image, u.after, v.after, c) * u.fraction;
                const double value = top * (1 - v.fraction) + bottom * v.fraction;
                pixel |= static_cast<std::uint32_t>(std::lround(value)) << (8 * c);
            }
            out.bgra[std::size_t(y) * width + x] = pixel;
        }
    }
    return out;
}

// The picture as the clock draws it: the rendering renderingScale calls for (2x above 96 dpi),
// through StretchBlt in HALFTONE mode, whose filter is the system's own.
// - Wine 8's is bilinear: destination pixel x samples the source at x * source / destination.
// - Worked out here from the decoded file, with 1 a channel left to Wine's fixed-point rounding.
// - The same from the 1x rendering must lie well outside that, or the check could not tell
//   which one was drawn.
void checkResampledPicture(HWND box, const std::wstring& pictureDir, UINT dpi, Checks& checks) {
    constexpr int kTolerance = 1;
    const std::string at = " at " + std::to_string(dpi) + " dpi";
    const Pixels once = decodeFile(pictureDir + L"/about.jpg");
    const Pixels twice = decodeFile(pictureDir + L"/about@2x.jpg");
    checks.equal("about@2x.jpg decoded", true, !twice.bgra.empty());
    if (once.bgra.empty() || twice.bgra.empty()) return;
    const int width = MulDiv(once.width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    const int height = MulDiv(once.height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    const Pixels expected = bilinear(twice, width, height);
    const int fromOnce = largestDifference(bilinear(once, width, height), expected);
    checks.expect("about.jpg resampled, against about@2x.jpg resampled" + at, fromOnce > kTolerance,
                  "more than " + std::to_string(kTolerance) + " a channel apart",
                  std::to_string(fromOnce));
    const int difference = shownDifference(box, expected, kTolerance);
    checks.expect("picture on screen" + at + " against about@2x.jpg resampled bilinearly",
                  difference <= kTolerance, "at most " + std::to_string(kTolerance) + " a channel",
                  std::to_string(difference));
}

}  // namespace probe
