#pragma once

// Window definitions: constant data from which a backend builds a window. Positions and sizes
// are in twips (15 twips = 1 pixel at 96 dpi), relative to the client area.

#include <any>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace platform {

class Window;
using Handler = void (*)(Window&);

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct SystemColour {
    int index = 0;  // the window system's colour number, e.g. 9 = COLOR_CAPTIONTEXT
};
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};
struct DefaultColour {};
using Colour = std::variant<DefaultColour, SystemColour, Rgb>;

struct Font {
    std::string_view typeface;
    double points = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;  // as in LOGFONT: 0 ANSI, 204 Cyrillic
};

enum class ControlKind { TextBox, Label, Image, Timer };

struct ControlDef {
    std::string_view name;
    ControlKind kind = ControlKind::TextBox;
    Rect twips{};
    bool visible = true;
    int tabIndex = -1;           // -1: takes no place in the tab order
    std::string_view text{};     // text box text or label caption, UTF-8
    std::optional<Font> font{};  // none: the window's default font
    Colour background{};
    std::string_view picture{};  // image: the name of a picture resource
    int intervalMs = 0;          // timer: runs from the window's creation; 0 is no timer at all
    // What assistive technology reports, in the window's language; a label's own name is its
    // caption. A control the window hides is not offered to it at all.
    std::string_view accessibleName{};
    std::string_view accessibleDescription{};
};

struct MenuItemDef {
    std::string_view name;
    std::string_view caption;
};

enum class Event { Tick, Change, Click };

struct Binding {
    std::string_view control;  // a control or menu item of the same window
    Event event;
    Handler handler;
};

enum class StartPosition { CenterScreen, WindowsDefault };

// What assistive technology is told a window is: a frame to work in, or a dialog that only tells
// the user something, whose labels and pictures are read out as its description when it opens.
enum class WindowRole { Frame, Dialog };

struct WindowDef {
    std::string_view name;
    std::string_view caption;
    int clientWidth = 0;  // twips, below the menu bar
    int clientHeight = 0;
    StartPosition startPosition = StartPosition::WindowsDefault;
    WindowRole role = WindowRole::Frame;
    Colour background{};
    std::string_view icon{};  // the name of an icon resource
    std::span<const ControlDef> controls{};
    std::span<const MenuItemDef> menu{};
    std::span<const Binding> bindings{};
    std::any (*newFields)() = nullptr;  // the window's own fields, made when it is built
};

// Whether a kind of control has an event: a timer ticks, a text box changes, a label is clicked.
constexpr bool hasEvent(ControlKind kind, Event event) {
    switch (kind) {
        case ControlKind::Timer:
            return event == Event::Tick;
        case ControlKind::TextBox:
            return event == Event::Change;
        case ControlKind::Label:
            return event == Event::Click;
        case ControlKind::Image:
            return false;
    }
    return false;
}

// Whether every binding names a control or menu item of its window with an event that it has;
// each definition asserts this at compile time.
constexpr bool bindingsAreValid(const WindowDef& definition) {
    for (const Binding& binding : definition.bindings) {
        bool found = false;
        for (const ControlDef& control : definition.controls) {
            if (control.name == binding.control) found = hasEvent(control.kind, binding.event);
        }
        for (const MenuItemDef& item : definition.menu) {
            if (item.name == binding.control) found = binding.event == Event::Click;
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace platform
