// The user's zone as Windows means it, kept between readings: a tick reads the clock five
// times, and asking Windows each time reads the registry twice or more.
#pragma once

#include <windows.h>

namespace timetext {

// The rules of the user's zone for that year; false where Windows cannot say.
bool zoneRulesOf(WORD year, TIME_ZONE_INFORMATION& rules);

}  // namespace timetext
