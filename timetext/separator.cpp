// The time separator of the user's locale settings.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "timetext/timetext.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace timetext {

constexpr auto npos = std::string_view::npos;

namespace {

// One piece of a time format: a conversion ('H' for "%H", "%OH" and "%-H") or literal text.
struct Piece {
    char conversion = 0;
    std::string text;
};

// The format's conversions and literals, with "%T", "%R" and "%r" written out: "%r" is the
// locale's 12-hour format, which is written out in turn, but once only.
void appendPieces(std::string_view format, std::string_view twelveHour, bool outer,
                  std::vector<Piece>& pieces) {
    const auto literal = [&](std::string_view text) {
        if (pieces.empty() || pieces.back().conversion != 0) pieces.emplace_back();
        pieces.back().text += text;
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            literal(format.substr(i, 1));
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && std::string_view("-_0^#EO").find(format[j]) != npos) ++j;
        if (j >= format.size()) {
            literal(format.substr(i));
            break;
        }
        switch (const char conversion = format[j]) {
            case '%':
                literal("%");
                break;
            case 'n':
                literal("\n");
                break;
            case 't':
                literal("\t");
                break;
            case 'T':
                appendPieces("%H:%M:%S", twelveHour, false, pieces);
                break;
            case 'R':
                appendPieces("%H:%M", twelveHour, false, pieces);
                break;
            case 'r':
                appendPieces(outer && !twelveHour.empty() ? twelveHour : "%I:%M:%S %p", twelveHour,
                             false, pieces);
                break;
            default:
                pieces.push_back(Piece{conversion, {}});
        }
        i = j;
    }
}

bool isHour(const Piece& piece) {
    return piece.conversion != 0 && std::string_view("HIkl").find(piece.conversion) != npos;
}

}  // namespace

std::string separatorOfTimeFormat(std::string_view format, std::string_view twelveHourFormat) {
    std::vector<Piece> pieces;
    appendPieces(format, twelveHourFormat, true, pieces);
    const auto hour = std::find_if(pieces.begin(), pieces.end(), isHour);
    // The hour, a literal, the minute; then, if the seconds come next, the same literal again.
    if (pieces.end() - hour < 3 || hour[1].conversion != 0 || hour[2].conversion != 'M') return "";
    const std::string& separator = hour[1].text;
    const auto next = std::find_if(hour + 3, pieces.end(),
                                   [](const Piece& piece) { return piece.conversion != 0; });
    if (next == pieces.end() || next->conversion != 'S') return separator;
    const bool sameAgain = next == hour + 4 && hour[3].text == separator;
    return sameAgain ? separator : "";
}

std::string strftimeOfWindowsFormat(std::string_view format) {
    std::string written;
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\'') {
            // Two quotes stand for one, inside quotes or out.
            if (i + 1 < format.size() && format[i + 1] == '\'') {
                written += '\'';
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        const std::string_view conversions = "hHmst";
        const std::size_t kind = quoted ? npos : conversions.find(c);
        if (kind == npos) {
            written += c == '%' ? std::string("%%") : std::string(1, c);
            continue;
        }
        // h and hh, H and HH, and so on: one conversion however many letters.
        while (i + 1 < format.size() && format[i + 1] == c) ++i;
        written += std::string_view("%I%H%M%S%p").substr(kind * 2, 2);
    }
    return written;
}

#ifdef _WIN32

namespace {
std::string readSeparator() {
    wchar_t buffer[96] = {};  // LOCALE_STIMEFORMAT's longest is 80
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, buffer, 96);
    if (length <= 1) return ":";
    char utf8[384] = {};
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, buffer, length - 1, utf8, sizeof utf8, nullptr, nullptr);
    if (bytes <= 0) return ":";
    const std::string separator = separatorOfTimeFormat(
        strftimeOfWindowsFormat(std::string_view(utf8, static_cast<std::size_t>(bytes))), "");
    return separator.empty() ? ":" : separator;
}
}  // namespace

#else

std::string timeSeparatorOfLocale(const char* name) {
    locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name, locale_t{});
    if (locale == locale_t{}) return ":";
    std::string separator =
        separatorOfTimeFormat(nl_langinfo_l(T_FMT, locale), nl_langinfo_l(T_FMT_AMPM, locale));
    const std::string_view codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    bool ascii = true;
    for (unsigned char c : separator) ascii = ascii && c < 0x80;
    // Our texts are UTF-8; a separator in another encoding would show as garbage.
    if (separator.empty() || (!ascii && codeset != "UTF-8")) return ":";
    return separator;
}

namespace {
std::string readSeparator() {
    return timeSeparatorOfLocale("");
}
}  // namespace

#endif

const std::string& localeTimeSeparator() {
    static const std::string separator = readSeparator();
    return separator;
}

}  // namespace timetext
