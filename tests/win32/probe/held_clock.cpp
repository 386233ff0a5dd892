/*
 * Holds the wall clock of a started clock.exe through a small file in a temporary folder of its
 * own, and builds the texts the clock should show. hold() writes an absolute local time, release()
 * replaces it with an offset from the real clock, so a hold must come first. Both write through
 * write(), and the offset that release() saves lets at() turn a real time into the clock's. The
 * text functions take their fields from a SYSTEMTIME, their separator from the user's time format.
 */
#include "held_clock.h"

#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/text.h"

namespace probe {

ULONGLONG realNow() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return ULARGE_INTEGER{{now.dwLowDateTime, now.dwHighDateTime}}.QuadPart;
}

SYSTEMTIME localTime(ULONGLONG time) {
    const ULARGE_INTEGER value{.QuadPart = time};
    const FILETIME utc{value.LowPart, value.HighPart};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    FileTimeToSystemTime(&utc, &universal);
    SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
    return local;
}

namespace {

// Keeps the last two digits: 7 gives "07", 123 gives "23". The value must not be negative.
std::wstring twoDigits(int value) {
    return std::wstring{static_cast<wchar_t>(L'0' + value / 10 % 10),
                        static_cast<wchar_t>(L'0' + value % 10)};
}

}  // namespace

// Cuts the format into pieces, then judges those after the first hour field: "H.mm" becomes h,
// ".", m and gives "."; in "HH'h'mm" the quoted h is text, so the answer is "h".
std::wstring separatorOfTimeFormat(std::wstring_view format) {
    // Its fields (h, H, m, s, t: one however many letters) and the literal texts between them.
    struct Piece {
        // 0 marks a literal piece; text is filled only then.
        wchar_t field = 0;
        std::wstring text;
    };
    std::vector<Piece> pieces;
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const wchar_t c = format[i];
        const bool field =
            !quoted && std::wstring_view(L"hHmst").find(c) != std::wstring_view::npos;
        if (field) {
            while (i + 1 < format.size() && format[i + 1] == c) ++i;
            pieces.push_back(Piece{c == L'H' ? L'h' : c, {}});
            continue;
        }
        if (c == L'\'' && !(i + 1 < format.size() && format[i + 1] == L'\'')) {
            quoted = !quoted;
            continue;
        }
        if (c == L'\'') ++i;  // two quotes stand for one
        // Literals that touch join into one piece, quoted or not: "H 'h' mm" has the single text "
        // h " between its fields.
        if (pieces.empty() || pieces.back().field != 0) pieces.emplace_back();
        pieces.back().text += c;
    }
    // Past the end this gives an empty piece, so a format without an hour falls through to ":"
    // with no bounds checks.
    const auto at = [&](std::size_t i) { return i < pieces.size() ? pieces[i] : Piece{}; };
    std::size_t hour = 0;
    while (hour < pieces.size() && pieces[hour].field != L'h') ++hour;
    const std::wstring between = at(hour + 1).text;
    if (between.empty() || at(hour + 2).field != L'm') return L":";
    // The seconds, if they come next, with the same text before them.
    std::size_t next = hour + 3;
    while (next < pieces.size() && pieces[next].field == 0) ++next;
    if (at(next).field != L's') return between;
    // Exactly one literal must lie between minute and seconds, equal to the first: "H.mm:ss" and
    // "H.mmss" both give ":".
    return next == hour + 4 && at(hour + 3).text == between ? between : L":";
}

namespace {

// Read here in its own right, not by the clock's code, so that a fault there shows.
std::wstring timeSeparator() {
    wchar_t format[96] = {};  // LOCALE_STIMEFORMAT's longest is 80
    // The count includes the closing null, so 1 is an empty format and 0 a failure.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, format, 96) <= 1) return L":";
    return separatorOfTimeFormat(format);
}

}  // namespace

std::wstring dateText(const SYSTEMTIME& t) {
    return twoDigits(t.wDay) + L"." + twoDigits(t.wMonth) + L"." + twoDigits(t.wYear % 100);
}

std::wstring timeText(const SYSTEMTIME& t) {
    const std::wstring s = timeSeparator();
    return twoDigits(t.wHour) + s + twoDigits(t.wMinute) + s + twoDigits(t.wSecond);
}

namespace {

// Minutes east of UTC, now: by the C runtime (which follows TZ), and by Windows' zone.
long runtimeOffset() {
    _tzset();
    const __time64_t now = _time64(nullptr);
    std::tm local{};
    if (_localtime64_s(&local, &now) != 0) return 0;
    // Reading the local fields as if they were UTC makes the difference the offset: 04:00 local at
    // 12:00 UTC gives -28800 s, or -480 min.
    return static_cast<long>((_mkgmtime64(&local) - now) / 60);
}
long zoneOffset() {
    TIME_ZONE_INFORMATION zone{};
    const DWORD which = GetTimeZoneInformation(&zone);
    // Bias is UTC minus local time, hence the sign: 480 with a daylight bias of -60 gives -420.
    return -(zone.Bias + (which == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias));
}
std::string minutes(long offset) {
    return (offset < 0 ? "-" : "+") + std::to_string(offset < 0 ? -offset : offset) + " min";
}

}  // namespace

std::string tzAgainstZone() {
    wchar_t tz[64] = {};
    GetEnvironmentVariableW(L"TZ", tz, 64);
    return "TZ=" + platform::win32::narrow(tz) + ": " + minutes(runtimeOffset()) +
           ", Windows' zone: " + minutes(zoneOffset());
}

bool tzDisagreesWithZone() {
    return GetEnvironmentVariableW(L"TZ", nullptr, 0) > 0 && runtimeOffset() != zoneOffset();
}

std::string preciseText(ULONGLONG time) {
    const SYSTEMTIME t = localTime(time);
    // Adding 1000 and dropping the first digit keeps leading zeros: 7 becomes 1007, then "007".
    const std::wstring ms = std::to_wstring(1000 + t.wMilliseconds).substr(1);
    return platform::win32::narrow(timeText(t) + L"." + ms);
}

HeldClock::HeldClock(std::wstring fileName) : fileName_(std::move(fileName)) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    static int made = 0;
    folder_ = std::wstring(temp) + L"clock-held-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++made);
    CreateDirectoryW(folder_.c_str(), nullptr);
}

// Only an empty folder can be removed, so the files go first, with the ".new" one that a failed
// move leaves.
HeldClock::~HeldClock() {
    DeleteFileW(path().c_str());
    DeleteFileW((path() + L".new").c_str());
    RemoveDirectoryW(folder_.c_str());
}

bool HeldClock::hold(int second) {
    const ULONGLONG minute = 60 * kSecond;
    // Two minutes on, not one, since the next may be a second away: at 10:00:59 second 7 gives
    // 10:02:07.
    moment_ = (minute_ ? minute_ : (realNow() / minute + 2) * minute) + second * kSecond;
    const SYSTEMTIME t = localTime(moment_);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d\n", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return write(text);
}

bool HeldClock::release() {
    const ULONGLONG now = realNow();
    // If the moment lies behind the real clock, the unsigned difference wraps and the cast makes
    // it negative; 90 s ahead is written as "+90.000000".
    offset_ = static_cast<LONGLONG>(moment_ - now);
    char text[32];
    // The leading sign makes libfaketime take the text as an offset, not as a date.
    std::snprintf(text, sizeof text, "%+.6f\n", static_cast<double>(offset_) / kSecond);
    released_ = write(text);
    if (!released_) offset_ = 0;
    return released_;
}

bool HeldClock::write(const std::string& text) const {
    const std::wstring next = path() + L".new";
    const HANDLE file = CreateFileW(next.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size();
    // The file was opened without sharing, so it must be closed before it can be moved over the
    // old one.
    CloseHandle(file);
    return ok && MoveFileExW(next.c_str(), path().c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace probe
