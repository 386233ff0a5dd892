#pragma once

#include <memory>

#include "platform/definition.h"
#include "platform/window.h"

namespace about {

const platform::WindowDef& form2();

// The one About window object: empty until the first "About", then kept for the whole run.
extern std::unique_ptr<platform::Form> aboutWindow;

void onAboutCommand(platform::Window& form);
void onCreditClicked(platform::Window& form);

}  // namespace about
