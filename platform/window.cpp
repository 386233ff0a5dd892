// What every backend's controls, windows and forms do the same way; the toolkit's calls are the
// backends' own.
#include "platform/window.h"

#include "platform/layer.h"

namespace platform {

void TextBox::setText(std::string_view text) {
    check(ready("setText", text), name(), "TextBox");
    // The same text again leaves the box as it is: no repaint, no event for assistive
    // technology, the caret and selection kept. The change event is delivered all the same.
    std::string shown;
    if (readText(shown).failed() || shown != text) check(writeText(text), name(), "TextBox");
    deliverNested(findHandler(window().definition(), name(), Event::Change), window());
}

void TextBox::getText(std::string& text) const {
    check(ready("getText", {}), name(), "TextBox");
    check(readText(text), name(), "TextBox");
}

void Label::setCaption(std::string_view caption) {
    check(ready("setCaption", caption), name(), "Label");
    // Nothing to repaint or fit again, and nothing for assistive technology to announce.
    std::string shown;
    if (readCaption(shown).failed() || shown != caption)
        check(writeCaption(caption), name(), "Label");
}

Window::Window(const WindowDef& definition) : definition_(definition) {
    if (definition.newFields) fields_ = definition.newFields();
}

Window::~Window() = default;

namespace {

template <class Controls>
auto& named(const Controls& controls, std::string_view name) {
    const auto found = controls.find(name);
    if (found == controls.end()) throw RuntimeError(kNoSuchControl, std::string(name), "Window");
    return *found->second;
}

}  // namespace

TextBox& Window::textBox(std::string_view name) const {
    return named(textBoxes_, name);
}

Label& Window::label(std::string_view name) const {
    return named(labels_, name);
}

bool Window::handles(std::string_view control, Event event) const {
    return findHandler(definition_, control, event) != nullptr;
}

void Window::deliver(std::string_view control, Event event) {
    if (!closing_) platform::deliver(findHandler(definition_, control, event), *this);
}

void Form::show() {
    check(open(), definition_.name, "Form");
}

std::unique_ptr<Form> createForm(const WindowDef& definition) {
    return currentBackend().createForm(definition);
}

void quitProgram() {
    throw EndRun{};
}

}  // namespace platform
