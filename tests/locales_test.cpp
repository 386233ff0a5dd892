// The time separator in every locale the machine has: each shows hours, minutes and seconds.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "timetext/timetext.h"

namespace {

// Checks the time separator that timetext gives for a locale, over the names printed by `locale
// -a` and over a few fixed ones. installedLocales gathers the names, and the first test formats
// 09:07:03 with each locale's separator and takes the text apart by position. validUtf8 and
// twoDigits judge the pieces; where the separator is not ':', strftimeIn supplies the C library's
// own text to compare with. If the command cannot be started the list is empty, and the count
// check in the first test fails on it.
std::vector<std::string> installedLocales() {
    std::vector<std::string> names;
    const std::unique_ptr<FILE, int (*)(FILE*)> list(popen("locale -a", "r"), pclose);
    if (!list) return names;
    char line[256];
    while (std::fgets(line, sizeof line, list.get())) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

bool validUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4
        // is 14, so three. A continuation byte in the lead's place matches no case and gets 0,
        // which is refused below.
        const std::size_t length = lead < 0x80       ? 1
                                   : lead >> 5 == 6  ? 2
                                   : lead >> 4 == 14 ? 3
                                   : lead >> 3 == 30 ? 4
                                                     : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t j = 1; j < length; ++j) {
            if ((static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

bool twoDigits(const std::string& text, std::size_t at) {
    // The range is tested first, so the indexing stays inside the text. The casts matter because
    // isdigit is undefined for a negative char.
    return at + 2 <= text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
           std::isdigit(static_cast<unsigned char>(text[at + 1]));
}

// The locale's own strftime of 09:07:03, in its own time format.
std::string strftimeIn(locale_t locale) {
    std::tm moment{};
    moment.tm_hour = 9;
    moment.tm_min = 7;
    moment.tm_sec = 3;
    moment.tm_mday = 5;
    // tm_year counts from 1900, so 104 is 2004; tm_mon stays 0, January.
    moment.tm_year = 104;
    char text[256] = {};
    const std::size_t length =
        strftime_l(text, sizeof text, nl_langinfo_l(T_FMT, locale), &moment, locale);
    // strftime_l returns 0 when the text does not fit and leaves the buffer unspecified, so the
    // length decides what is kept.
    return std::string(text, length);
}

TEST(EveryLocale, ShowsTwoDigitsTheSeparatorTwoDigitsTheSameSeparatorTwoDigits) {
    const std::vector<std::string> locales = installedLocales();
    // The test packages bring every locale Debian has; the ones that once read wrong among them.
    ASSERT_GE(locales.size(), 400u) << "install locales-all";
    int walked = 0;
    int ownSeparator = 0;
    for (const std::string& name : locales) {
        SCOPED_TRACE(name);
        const std::string separator = timetext::timeSeparatorOfLocale(name.c_str());
        ASSERT_FALSE(separator.empty());
        EXPECT_TRUE(validUtf8(separator));
        EXPECT_EQ(separator.find_first_of("0123456789%"), std::string::npos) << separator;
        const std::string text =
            timetext::formatMoment({2004, 1, 5, 9, 7, 3}, "hh:mm:ss", separator);
        // With ":" the text has 8 characters and this is 6. For a text shorter than two it wraps
        // round, but twoDigits(text, 0) fails first and ends the && chain.
        const std::size_t second = text.size() - 2;
        ASSERT_TRUE(twoDigits(text, 0) && twoDigits(text, 2 + separator.size()) &&
                    twoDigits(text, second))
            << text;
        EXPECT_EQ(text.substr(2, separator.size()), separator) << text;
        EXPECT_EQ(text.substr(4 + separator.size(), separator.size()), separator) << text;
        // A separator of the locale's own stands where its own formatting puts one.
        if (separator != ":") {
            ++ownSeparator;
            locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), locale_t{});
            ASSERT_NE(locale, locale_t{});
            const std::string own = strftimeIn(locale);
            freelocale(locale);
            // Only hour and minute are looked for, anywhere in the text, so whatever the locale
            // puts before or after them does not matter.
            EXPECT_NE(own.find("09" + separator + "07"), std::string::npos) << own;
        }
        ++walked;
    }
    std::printf("%d locales walked, %d with a separator other than ':'\n", walked, ownSeparator);
}

// Those whose literals after the hour and after the minute differ keep ':'.
TEST(EveryLocale, TheHourMinuteSecondLocalesOfEastAsiaKeepTheColon) {
    for (const char* name : {"ja_JP.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8", "ko_KR.UTF-8",
                             "bo_CN.UTF-8", "dz_BT.UTF-8", "yue_HK.UTF-8"}) {
        EXPECT_EQ(timetext::timeSeparatorOfLocale(name), ":") << name;
    }
    EXPECT_EQ(timetext::timeSeparatorOfLocale("fi_FI.UTF-8"), ".");
    EXPECT_EQ(timetext::timeSeparatorOfLocale("nb_NO.UTF-8"), ".");
    EXPECT_EQ(timetext::timeSeparatorOfLocale("en_US.UTF-8"), ":");
    // A name that no locale has falls back to the colon.
    EXPECT_EQ(timetext::timeSeparatorOfLocale("no_SUCH.UTF-8"), ":");
}

}  // namespace
