#pragma once

// Text boxes, labels and images: child windows of the system's own classes.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/definition.h"
#include "platform/win32/com.h"
#include "platform/win32/picture.h"
#include "platform/window.h"

namespace platform::win32 {

class Win32Window;

// A child control of a window: a text box, label or image.
struct Child {
    const ControlDef* definition = nullptr;
    HWND hwnd = nullptr;
    int id = 0;
    std::unique_ptr<Picture> picture;    // image controls: the picture at 1x
    std::unique_ptr<Picture> picture2x;  // and at 2x, where the program has one
    double points = 0;                   // the size its font is drawn at
};

// Builds the child's window in `parent`; a clickable label tells assistive technology so.
Status createControl(Child& child, HWND parent, HINSTANCE instance, bool clickable,
                     ComApartment& com);

class Win32TextBox final : public TextBox {
  public:
    Win32TextBox(Win32Window& window, const Child& child);
    // EN_CHANGE: the user's edit, unless it comes from our own setText.
    void changed();

  protected:
    Status ready(std::string_view operation, std::string_view argument) const override;
    Status readText(std::string& text) const override;
    Status writeText(std::string_view text) override;

  private:
    Win32Window& window_;
    const Child& child_;
    bool settingText_ = false;
    // The box's text as last read, until its next EN_CHANGE: a single-line edit control sends
    // one for every change, ours and the user's. Each tick compares its texts with the shown
    // ones, and under Wine each message to a themed edit control costs round trips to the
    // wine server.
    mutable std::optional<std::string> shown_;
};

class Win32Label final : public Label {
  public:
    Win32Label(Win32Window& window, Child& child);

  protected:
    Status ready(std::string_view operation, std::string_view argument) const override;
    Status readCaption(std::string& caption) const override;
    Status writeCaption(std::string_view caption) override;

  private:
    Win32Window& window_;
    Child& child_;
};

}  // namespace platform::win32
