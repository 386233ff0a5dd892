/*
 * Picks an installed typeface for a font and shrinks the text until the caller's test says it
 * fits. What is installed and what fits come in as callbacks, so no toolkit is needed here.
 */
#include "platform/faces.h"

#include <array>

namespace platform {

namespace {

// Windows' own script faces with Cyrillic first, then those of URW and TeX Gyre on Linux.
constexpr std::array<std::string_view, 5> kFallbackFaces{"Segoe Script", "Gabriola", "Z003",
                                                         "URW Chancery L", "TeX Gyre Chorus"};

}  // namespace

std::span<const std::string_view> fallbackFaces() {
    return kFallbackFaces;
}

std::string chooseTypeface(const Font& font, const FaceInstalled& installed,
                           std::string_view defaultFace) {
    if (installed(font.typeface, font.charset)) return std::string(font.typeface);
    for (const std::string_view face : kFallbackFaces) {
        if (installed(face, font.charset)) return std::string(face);
    }
    return std::string(defaultFace);
}

bool standsIn(const Font& font, std::string_view chosenFace) {
    return chosenFace != font.typeface;
}

double fittingPoints(double requested, const std::function<bool(double points)>& fits) {
    double points = requested;
    // Asked for 12 points, the floor is 8.4: the size stops at 8.5, as 8.25 would fall below, and
    // is returned even if it still does not fit.
    while (!fits(points) && points - kFontStep >= requested * kSmallestStandInScale) {
        points -= kFontStep;
    }
    return points;
}

}  // namespace platform
