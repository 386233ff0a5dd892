#pragma once

// What the handlers see of the windowing layer. Every operation calls the toolkit, which returns
// a Status; a failing one leaves the operation as a RuntimeError on that control or window.

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/definition.h"
#include "platform/status.h"

namespace platform {

class Window;

// What a text box and a label have in common: their window, their definition, and whether the
// toolkit can take an operation on them now.
class Control {
  public:
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    std::string_view name() const { return definition_.name; }
    const ControlDef& definition() const { return definition_; }

  protected:
    Control(Window& window, const ControlDef& definition)
        : window_(window), definition_(definition) {}
    // Called first by every operation, with its name and argument: kDisconnected once the
    // window has gone, or whatever else keeps the toolkit from it.
    virtual Status ready(std::string_view operation, std::string_view argument) const = 0;
    Window& window() const { return window_; }

  private:
    Window& window_;
    const ControlDef& definition_;
};

class TextBox : public Control {
  public:
    // Delivers the box's change event before it returns, also when the text is the same.
    void setText(std::string_view text);
    void getText(std::string& text) const;

  protected:
    using Control::Control;
    // The toolkit's own read and write of what the box shows.
    virtual Status readText(std::string& text) const = 0;
    virtual Status writeText(std::string_view text) = 0;
};

class Label : public Control {
  public:
    // The same caption again leaves the label as it is.
    void setCaption(std::string_view caption);

  protected:
    using Control::Control;
    // The toolkit's own read and write of what the label shows; a write tells assistive
    // technology of the new caption.
    virtual Status readCaption(std::string& caption) const = 0;
    virtual Status writeCaption(std::string_view caption) = 0;
};

// A built, on-screen window.
class Window {
  public:
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::string_view name() const { return definition_.name; }
    const WindowDef& definition() const { return definition_; }
    // Throws RuntimeError when the window has no such control.
    TextBox& textBox(std::string_view name) const;
    Label& label(std::string_view name) const;

    template <class T>
    T& fields() {
        return std::any_cast<T&>(fields_);
    }

    // Whether the window binds a handler to this event of a control or menu item.
    bool handles(std::string_view control, Event event) const;
    // Runs that handler, if any, as the event loop does; nothing once the window is closing.
    void deliver(std::string_view control, Event event);
    // Closed, or on its way out: its events reach no handler, even those already on their way.
    bool closing() const { return closing_; }

  protected:
    explicit Window(const WindowDef& definition);
    // The backend's controls, kept by name; the reference is the backend's own type.
    template <class T>
    T& add(std::unique_ptr<T> control) {
        T& added = *control;
        if constexpr (std::is_base_of_v<TextBox, T>) {
            textBoxes_.emplace(std::string(added.name()), std::move(control));
        } else {
            labels_.emplace(std::string(added.name()), std::move(control));
        }
        return added;
    }
    // Called by the backend as the window starts to close, for good.
    void beginClosing() { closing_ = true; }

  private:
    const WindowDef& definition_;
    std::map<std::string, std::unique_ptr<TextBox>, std::less<>> textBoxes_;
    std::map<std::string, std::unique_ptr<Label>, std::less<>> labels_;
    std::any fields_;
    bool closing_ = false;
};

// A window object: outlives its on-screen window, which show() builds when it is not built.
class Form {
  public:
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Modeless, without owner.
    void show();
    const WindowDef& definition() const { return definition_; }

  protected:
    explicit Form(const WindowDef& definition) : definition_(definition) {}
    // The toolkit's own: builds the window if need be, and shows it.
    virtual Status open() = 0;

  private:
    const WindowDef& definition_;
};

std::unique_ptr<Form> createForm(const WindowDef& definition);

// Closes every window at once and exits with status 0; control never returns to the caller.
[[noreturn]] void quitProgram();

}  // namespace platform
