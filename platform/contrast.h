#pragma once

#include "platform/definition.h"

namespace platform {

// WCAG contrast ratio of two colours, from 1 to 21.
double contrastRatio(Rgb a, Rgb b);

// The text colour a label uses on its background: its default colour, or black or white
// (whichever contrasts more) when the default would be hard to read, under 4.5:1.
Rgb readableTextColour(Rgb defaultText, Rgb background);

}  // namespace platform
