// Each system's own clock and zone, one file each (system_clock_win32.cpp and
// system_clock_posix.cpp), so that timetext's rules read the same for both. In whole seconds
// since 1970: system_clock's own nanoseconds end in 2262, the system's clock years later.
#pragma once

#include <chrono>

#include "timetext/moment.h"

namespace timetext {

// The system's wall clock, to the second at or before it.
std::chrono::sys_seconds systemSeconds();

// The local date and time of that second in the system's own zone: on Windows the zone the
// user chose, for every second a FILETIME holds (1601 to 30827), whatever TZ says.
Moment localMomentOf(std::chrono::sys_seconds instant);

}  // namespace timetext
