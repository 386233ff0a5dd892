#include "about/about_window.h"

namespace about {

std::unique_ptr<platform::Form> aboutWindow;

void onAboutCommand(platform::Window&) {
    if (!aboutWindow) aboutWindow = platform::createForm(form2());
    // Builds the window anew if the user closed it; an open one is only brought forward.
    aboutWindow->show();
}

void onCreditClicked(platform::Window& form) {
    form.label(kCreditLabel).setCaption("Программа часы");
}

}  // namespace about
