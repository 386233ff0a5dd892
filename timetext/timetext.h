#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "timetext/moment.h"

namespace timetext {

// The current local date and time; the fraction of the second is dropped.
Moment readNow();

// Lays the moment out by pattern: dd, mm (minute after an hh, month otherwise), yy, hh (00..23),
// ss; ':' is the locale's time separator; every other character is copied unchanged.
std::string formatMoment(const Moment& moment, std::string_view pattern);
std::string formatMoment(const Moment& moment, std::string_view pattern,
                         std::string_view timeSeparator);

// The time separator of the user's locale settings, read once and then kept.
const std::string& localeTimeSeparator();

// The time separator of a strftime time format: the literal that stands between the hour and
// the minute and again between the minute and the second, or after the hour where there are no
// seconds ("%H.%M.%S" and "%H.%M" give "."); "" where the two differ or there is none
// ("%H時%M分%S秒"). "%r" stands for the 12-hour format given.
std::string separatorOfTimeFormat(std::string_view format,
                                  std::string_view twelveHourFormat = "%I:%M:%S %p");

// A time format of Windows' regional settings (LOCALE_STIMEFORMAT: "HH.mm.ss", "h:mm:ss tt",
// "H'h'mm") as strftime writes it, for separatorOfTimeFormat: quoted text is literal.
std::string strftimeOfWindowsFormat(std::string_view format);

#ifndef _WIN32
// The time separator of a locale by name ("" for the user's settings); ":" where the locale is
// missing or has none that our UTF-8 texts can show.
std::string timeSeparatorOfLocale(const char* name);
#endif

// The program's one clock seam: readNow and the timers' schedule read the wall clock through it;
// tests put a scripted clock here. An empty function restores the system clock. Returns the
// previous source.
using ClockSource = std::function<std::chrono::system_clock::time_point()>;
ClockSource setClockSource(ClockSource source);

// The wall clock now: the source's reading, or the system clock's when there is none.
std::chrono::system_clock::time_point wallNow();

// The system clock, to the finest step the system has: on Windows the precise reading, where
// the plain one moves only at every timer interrupt (about 15.6 ms).
std::chrono::system_clock::time_point systemNow();

// Local wall-clock time of an instant, to the whole second at or before it.
Moment toLocalMoment(std::chrono::system_clock::time_point instant);

}  // namespace timetext
