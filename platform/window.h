#pragma once

// What the handlers see of the windowing layer. Every operation returns a Status.

#include <any>
#include <memory>
#include <string>
#include <string_view>

#include "platform/definition.h"
#include "platform/status.h"

namespace platform {

class TextBox {
  public:
    virtual ~TextBox() = default;
    // Raises the box's change event before it returns.
    virtual Status setText(std::string_view text) = 0;
    virtual Status getText(std::string& text) const = 0;
};

class Label {
  public:
    virtual ~Label() = default;
    virtual Status setCaption(std::string_view caption) = 0;
};

// A built, on-screen window.
class Window {
  public:
    virtual ~Window() = default;
    virtual std::string_view name() const = 0;
    // Throws RuntimeError when the window has no such control.
    virtual TextBox& textBox(std::string_view name) = 0;
    virtual Label& label(std::string_view name) = 0;

    template <class T>
    T& fields() {
        return std::any_cast<T&>(fieldsStorage());
    }

  protected:
    virtual std::any& fieldsStorage() = 0;
};

// A window object: outlives its on-screen window, which show() builds when it is not built.
class Form {
  public:
    virtual ~Form() = default;
    // Modeless, without owner.
    virtual Status show() = 0;
};

std::unique_ptr<Form> createForm(const WindowDef& definition);

// Closes every window at once and exits with status 0; control never returns to the caller.
[[noreturn]] void quitProgram();

}  // namespace platform
