#pragma once

#include <string_view>

namespace platform::win32 {

// The resource id of a picture or icon the definitions name; 0 for an unknown name.
int iconResource(std::string_view name);
// A picture at 1x and at 2x (0 when it has none).
struct PictureIds {
    int normal = 0;
    int twice = 0;
};
PictureIds pictureResource(std::string_view name);

}  // namespace platform::win32
