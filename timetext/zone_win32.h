// The user's zone as Windows means it, kept between readings: a tick reads the clock five
// times, and asking Windows each time reads the registry twice or more.
#pragma once

#include <windows.h>

#include <cstddef>

namespace timetext {

// The rules of the user's zone for that year; false where Windows cannot say.
bool zoneRulesOf(WORD year, TIME_ZONE_INFORMATION& rules);

// The events that a change of the zone's keys signals, for a wait of the caller's to watch
// among its own: into `events`, at most kZoneEvents; none before the first reading, or where
// the keys cannot be watched. Auto-reset: a wait that returns for one took its signal, and
// must say so by zoneEventTaken.
inline constexpr std::size_t kZoneEvents = 2;
std::size_t zoneEvents(HANDLE* events);
// A wait took the signal of zoneEvents' event of that index: the next reading looks afresh.
void zoneEventTaken(std::size_t which);
// A wait with the zone's events ahead of what it returned for came back now: none was
// signalled, which serves the readings of the moment as their own look would.
void zoneUnchangedNow();

}  // namespace timetext
