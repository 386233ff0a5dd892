#pragma once

#include <QStyle>
#include <memory>

namespace platform::qt {

// How menu bars are drawn: their active item highlighted.
std::unique_ptr<QStyle> makeMenuBarStyle();

}  // namespace platform::qt
