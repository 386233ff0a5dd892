#pragma once

// Which face stands in for a missing one, and how far a stand-in may shrink to fit its box,
// decided once for every backend.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/definition.h"

namespace platform {

// Stand-in faces, in order of likeness to a handwritten face, on either system; the first one
// installed with the font's character set is used, else the system's default face.
std::span<const std::string_view> fallbackFaces();
using FaceInstalled = std::function<bool(std::string_view face, int charset)>;
std::string chooseTypeface(const Font& font, const FaceInstalled& installed,
                           std::string_view defaultFace);

// A stand-in face is often wider than the one asked for. It gives up size in quarter points,
// down to 70 % of the size asked for and never below, until the text fits its box; this is done
// when the control is built, at a new DPI, and after every change of the text.
inline constexpr double kSmallestStandInScale = 0.7;
inline constexpr double kFontStep = 0.25;
bool standsIn(const Font& font, std::string_view chosenFace);
double fittingPoints(double requested, const std::function<bool(double points)>& fits);

}  // namespace platform
