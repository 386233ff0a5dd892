#pragma once

#include <QString>

#include "platform/definition.h"

namespace platform::qt {

// The installed family a font asks for, as the layer chooses it among the installed ones.
QString chooseFamily(const Font& font);

}  // namespace platform::qt
