/*
 * Maps names to resource ids through compile-time tables, searched from the front for an exact,
 * case-sensitive match.
 */
#include "platform/win32/resources.h"

#include <array>
#include <utility>

#include "resources/resource.h"

namespace platform::win32 {

namespace {

using Entry = std::pair<std::string_view, int>;

constexpr std::array<Entry, 2> kIcons{{{"clockface", IDI_CLOCKFACE}, {"grid", IDI_GRID}}};
constexpr std::array<Entry, 1> kPictures{{{"aboutpicture", IDR_ABOUTPICTURE}}};
constexpr std::array<Entry, 1> kPictures2x{{{"aboutpicture", IDR_ABOUTPICTURE_2X}}};

template <std::size_t N>
int find(const std::array<Entry, N>& table, std::string_view name) {
    for (const auto& [entry, id] : table) {
        if (entry == name) return id;
    }
    return 0;
}

}  // namespace

int iconResource(std::string_view name) {
    return find(kIcons, name);
}
PictureIds pictureResource(std::string_view name) {
    // The tables are searched separately, so a name listed only in kPictures keeps its normal id
    // and gets 0 for twice.
    return PictureIds{find(kPictures, name), find(kPictures2x, name)};
}

}  // namespace platform::win32
