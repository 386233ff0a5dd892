#include "platform/accessibility.h"

#include "platform/layout.h"

namespace platform {

namespace {

// Joined as sentences, so that a screen reader pauses between them; a caption that ends in a
// full stop of its own keeps just that one.
void addSentence(std::string& text, std::string_view sentence) {
    if (sentence.empty()) return;
    if (!text.empty()) text += text.back() == '.' ? " " : ". ";
    text += sentence;
}

}  // namespace

std::string dialogDescription(const WindowDef& definition,
                              const std::function<std::string(const ControlDef&)>& captionOf) {
    std::string text;
    for (const ControlDef* control : inTabOrder(definition.controls)) {
        if (control->kind == ControlKind::Label && control->visible) {
            addSentence(text, captionOf(*control));
        }
    }
    for (const ControlDef& control : definition.controls) {
        if (control.kind == ControlKind::Image && control.visible) {
            addSentence(text, control.accessibleDescription);
        }
    }
    return text;
}

}  // namespace platform
