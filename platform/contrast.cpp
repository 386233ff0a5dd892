/*
 * Reduces colours to luminance and compares them, to keep a label's text readable on its
 * background.
 */
#include "platform/contrast.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

double luminance(Rgb colour) {
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        // Undoes the sRGB transfer curve, since the weights below apply to linear light.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

}  // namespace

double contrastRatio(Rgb a, Rgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// On grey (128, 128, 128) black reaches about 5.3 and white 3.9, so unreadable text turns black.
Rgb readableTextColour(Rgb defaultText, Rgb background) {
    if (contrastRatio(defaultText, background) >= 4.5) return defaultText;
    constexpr Rgb black{0, 0, 0};
    constexpr Rgb white{255, 255, 255};
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

}  // namespace platform
