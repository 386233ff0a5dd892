#pragma once

#include <memory>
#include <string_view>

#include "platform/definition.h"
#include "platform/window.h"

namespace about {

// The names of Form2 and of what it holds, as its definition gives them.
inline constexpr std::string_view kForm2 = "Form2";
inline constexpr std::string_view kPicture = "Image1";
inline constexpr std::string_view kVersionLabel = "Label2";
inline constexpr std::string_view kCreditLabel = "Label1";

const platform::WindowDef& form2();

// The one About window object: empty until the first "About", then kept for the whole run.
extern std::unique_ptr<platform::Form> aboutWindow;

void onAboutCommand(platform::Window& form);
void onCreditClicked(platform::Window& form);

}  // namespace about
