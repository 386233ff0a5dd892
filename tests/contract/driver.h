#pragma once

// What the contract table needs of a backend beyond the layer's interfaces: a way to run its
// event loop, to act as the user does, and to look at what is on the screen. One driver per
// backend; the table itself is written once, in contract_test.cpp.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/definition.h"
#include "platform/window.h"

namespace contract {

class Driver {
  public:
    virtual ~Driver() = default;

    // The backend under test, already made.
    virtual platform::Backend& backend() = 0;
    // The on-screen window a form built, or nullptr before that and once it has gone.
    virtual platform::Window* window(platform::Form& form) = 0;
    virtual std::size_t openWindows() = 0;

    // Runs the event loop until the condition holds or the time is up; milliseconds on the
    // backend's own clock, which now() reads.
    virtual void run(int ms, const std::function<bool()>& until) = 0;
    virtual double now() = 0;

    // Geometry in the pixels the backend lays out in, at dpi(): the client area's size, the
    // outer frame and the work area in screen coordinates, a control in the client area.
    virtual double dpi(platform::Form& form) = 0;
    virtual platform::Rect clientArea(platform::Form& form) = 0;
    virtual platform::Rect frame(platform::Form& form) = 0;
    virtual platform::Rect workArea() = 0;
    virtual platform::Rect control(platform::Form& form, std::string_view name) = 0;

    virtual std::string title(platform::Form& form) = 0;
    virtual std::vector<std::string> menu(platform::Form& form) = 0;
    // The text a text box or label shows.
    virtual std::string shown(platform::Form& form, std::string_view name) = 0;
    // The controls the keyboard focus visits, in order.
    virtual std::vector<std::string> focusOrder(platform::Form& form) = 0;
    // The size a label's font is drawn at, in points.
    virtual double points(platform::Form& form, std::string_view label) = 0;
    // How often the label showed the user a new caption: announced to assistive technology, or
    // repainted where the toolkit tells a test nothing else. The first call starts the count.
    virtual int captionsTold(platform::Form& form, std::string_view label) = 0;
    // Whether a timer of the window is armed for a tick.
    virtual bool ticking(platform::Form& form) = 0;

    // The user's own acts: a click on a label or menu item, closing through the frame.
    virtual void click(platform::Form& form, std::string_view name) = 0;
    virtual void close(platform::Form& form) = 0;
};

// Made once per test, by the backend's own driver file.
std::unique_ptr<Driver> makeDriver();

}  // namespace contract
