#pragma once

#include <string_view>

namespace platform::win32 {

// The resource id of a picture or icon the definitions name; 0 for an unknown name.
int iconResource(std::string_view name);
int pictureResource(std::string_view name);

}  // namespace platform::win32
