#pragma once

// The wall clock of a clock.exe started in its folder, and the texts the clock shows of it.
#include <windows.h>

#include <string>
#include <string_view>

namespace probe {

constexpr ULONGLONG kSecond = 10'000'000;  // in FILETIME's 100 ns units

// The real wall clock, in FILETIME's units.
ULONGLONG realNow();
SYSTEMTIME localTime(ULONGLONG time);
// The time separator of a time format of Windows' regional settings (LOCALE_STIMEFORMAT): the
// text between the hour and the minute, and the same again before the seconds where they come
// next; ":" where there is none or the two differ. Quoted text is literal.
std::wstring separatorOfTimeFormat(std::wstring_view format);
// As the clock shows them: dd.mm.yy, and hh:mm:ss with the separator of the user's time format.
std::wstring dateText(const SYSTEMTIME& t);
std::wstring timeText(const SYSTEMTIME& t);
// The TZ variable that the clock gets from this probe, and the offset from UTC it gives the C
// runtime, against Windows' own zone's: "TZ=PST8PDT: -480 min, Windows' zone: +0 min".
std::string tzAgainstZone();
// Whether TZ is set and the C runtime's offset by it is not Windows' zone's.
bool tzDisagreesWithZone();
// With its milliseconds, to show how far past a mark something came.
std::string preciseText(ULONGLONG time);

// Held at a moment, until released, and then running on from that moment at the real clock's
// pace. libfaketime reads it from the file of that name in folder(), afresh at every reading
// (FAKETIME_NO_CACHE).
class HeldClock {
  public:
    explicit HeldClock(std::wstring fileName);
    ~HeldClock();
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

    const std::wstring& folder() const { return folder_; }
    ULONGLONG moment() const { return moment_; }

    // Holds it at second SS of the coming minute, at least a minute from now, so that it never
    // runs behind the real clock, or of the minute set by holdInMinute. True if the file is
    // written.
    bool hold(int second);
    // From now on hold() holds it in the minute that begins at MINUTE (FILETIME, UTC).
    void holdInMinute(ULONGLONG minute) { minute_ = minute; }
    // From now on it runs on from its moment.
    bool release();
    // Its time when the real clock showed REAL.
    ULONGLONG at(ULONGLONG real) const {
        return released_ ? real + static_cast<ULONGLONG>(offset_) : moment_;
    }

  private:
    std::wstring path() const { return folder_ + L"\\" + fileName_; }
    // Whole or not at all: libfaketime may read it at any moment.
    bool write(const std::string& text) const;

    std::wstring fileName_;
    std::wstring folder_;
    ULONGLONG moment_ = 0;
    ULONGLONG minute_ = 0;  // 0: the coming minute
    LONGLONG offset_ = 0;
    bool released_ = false;
};

}  // namespace probe
