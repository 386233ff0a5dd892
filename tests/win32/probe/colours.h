#pragma once

// The About window's colours on screen, in the prefix's scheme and after a change of it.
#include "cases.h"

namespace probe {

void coloursCase(const Setup& setup, Checks& checks);

}  // namespace probe
