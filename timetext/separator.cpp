// The time separator of the user's locale settings.
#include <string>
#include <string_view>

#include "timetext/timetext.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace timetext {

// The literal that follows the hour in a strftime time format ("%H:%M:%S" gives ":"), or ""
// when the format has none.
std::string separatorOfTimeFormat(std::string_view format) {
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < format.size() &&
               std::string_view("-_0^#EO").find(format[j]) != std::string_view::npos)
            ++j;
        if (j >= format.size()) break;
        const char conversion = format[j];
        if (conversion == 'T' || conversion == 'R' || conversion == 'r') return ":";
        if (conversion == 'H' || conversion == 'I' || conversion == 'k' || conversion == 'l') {
            const std::size_t start = j + 1;
            const std::size_t end = format.find('%', start);
            return std::string(
                format.substr(start, end == std::string_view::npos ? end : end - start));
        }
        i = j;
    }
    return "";
}

#ifdef _WIN32

namespace {
std::string readSeparator() {
    wchar_t buffer[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, buffer, 8);
    if (length <= 1) return ":";
    char utf8[32] = {};
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, buffer, length - 1, utf8, sizeof utf8, nullptr, nullptr);
    return bytes > 0 ? std::string(utf8, static_cast<std::size_t>(bytes)) : std::string(":");
}
}  // namespace

#else

namespace {
std::string readSeparator() {
    locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", locale_t{});
    if (locale == locale_t{}) return ":";
    std::string separator = separatorOfTimeFormat(nl_langinfo_l(T_FMT, locale));
    const std::string_view codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    bool ascii = true;
    for (unsigned char c : separator) ascii = ascii && c < 0x80;
    // Our texts are UTF-8; a separator in another encoding would show as garbage.
    if (separator.empty() || (!ascii && codeset != "UTF-8")) return ":";
    return separator;
}
}  // namespace

#endif

const std::string& localeTimeSeparator() {
    static const std::string separator = readSeparator();
    return separator;
}

}  // namespace timetext
