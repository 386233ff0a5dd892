#include "about/about_window.h"

namespace about {

std::unique_ptr<platform::Form> aboutWindow;

void onAboutCommand(platform::Window&) {
    if (!aboutWindow) aboutWindow = platform::createForm(form2());
    // Builds the window anew if the user closed it; an open one is only brought forward.
    platform::check(aboutWindow->show(), "Form2", "Form");
}

void onCreditClicked(platform::Window& form) {
    platform::check(form.label("Label1").setCaption("Программа часы"), "Label1", "Label");
}

}  // namespace about
