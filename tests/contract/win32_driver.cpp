// The contract on the Windows backend in-process: real windows and controls, under Wine here.
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "driver.h"
#include "platform/win32/backend.h"
#include "platform/win32/text.h"
#include "tests/win32/name_changes.h"
#include "tests/win32/session.h"

namespace contract {

namespace {

using namespace platform;
using namespace platform::win32;

// Needs a form whose window exists, since the pointer is dereferenced unchecked.
Win32Window& winOf(Form& form) {
    return *static_cast<Win32Form&>(form).window();
}

std::string textOf(HWND hwnd) {
    return narrow(windowText(hwnd));
}

// Queries mostly ask Windows itself through the window handles, so they report what the system
// holds, not what the definition says. User acts are sent as messages and have been handled by the
// time the call returns.
class Win32Driver final : public Driver {
  public:
    // Found before the table's own windows are made, whose messages it runs.
    Win32Driver() { win32test::systemNameChangesOfSetText(); }

    Backend& backend() override { return session_.backend(); }
    Window* window(Form& form) override { return win32test::Session::window(form); }
    std::size_t openWindows() override { return session_.backend().openWindows(); }

    void run(int ms, const std::function<bool()>& until) override {
        const double end = now() + ms;
        // processEvents() needs somewhere to put an exit status; it is not read here, as only the
        // condition and the time end the loop.
        int exitStatus = 0;
        while (now() < end && !until()) session_.backend().processEvents(5, exitStatus);
        // Pumps once more even when the loop made no pass, as when the condition held from the
        // start.
        win32test::pump();
    }
    double now() override {
        using namespace std::chrono;
        // The steady clock never steps back, so a change of the system time cannot stretch or cut
        // short a run. Only differences between readings mean anything.
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }

    double dpi(Form& form) override { return winOf(form).dpi(); }
    Rect clientArea(Form& form) override {
        RECT client{};
        GetClientRect(winOf(form).hwnd(), &client);
        // GetClientRect() always gives 0 for left and top, so right and bottom are the size.
        return {0, 0, client.right, client.bottom};
    }
    Rect frame(Form& form) override {
        RECT outer{};
        GetWindowRect(winOf(form).hwnd(), &outer);
        return {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
    }
    Rect workArea() override {
        MONITORINFO monitor{};
        // GetMonitorInfoW() fails unless the structure's size is filled in first.
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& work = monitor.rcWork;
        return {work.left, work.top, work.right - work.left, work.bottom - work.top};
    }
    Rect control(Form& form, std::string_view name) override {
        RECT box{};
        const HWND hwnd = winOf(form).control(name);
        GetWindowRect(hwnd, &box);
        // The box is in screen coordinates, which the null source window stands for, and is mapped
        // as two corner points. With the client area's origin at (100, 80), a corner at (110, 95)
        // becomes (10, 15).
        MapWindowPoints(nullptr, winOf(form).hwnd(), reinterpret_cast<POINT*>(&box), 2);
        return {box.left, box.top, box.right - box.left, box.bottom - box.top};
    }

    std::string title(Form& form) override { return textOf(winOf(form).hwnd()); }
    std::vector<std::string> menu(Form& form) override {
        std::vector<std::string> captions;
        const HMENU bar = GetMenu(winOf(form).hwnd());
        // A window without a menu has a null bar and gives an empty list.
        for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
            // Room for 63 characters and the terminator; GetMenuStringW() cuts a longer caption to
            // fit.
            wchar_t caption[64] = {};
            GetMenuStringW(bar, static_cast<UINT>(i), caption, 64, MF_BYPOSITION);
            captions.push_back(narrow(caption));
        }
        return captions;
    }
    std::string shown(Form& form, std::string_view name) override {
        return textOf(winOf(form).control(name));
    }
    std::vector<std::string> focusOrder(Form& form) override {
        // Dialog navigation's own order, once round.
        const HWND parent = winOf(form).hwnd();
        std::vector<std::string> order;
        // A null start asks for the first tab stop. Later calls wrap round from the last one to
        // it, which is what ends the loop.
        const HWND first = GetNextDlgTabItem(parent, nullptr, FALSE);
        for (HWND next = first; next;) {
            for (const ControlDef& control : winOf(form).definition().controls) {
                // Navigation yields handles, so each is turned back into a name by comparing it
                // with the handles of the defined controls; one that matches none adds nothing.
                if (winOf(form).control(control.name) == next) order.emplace_back(control.name);
            }
            next = GetNextDlgTabItem(parent, next, FALSE);
            if (next == first) break;
        }
        return order;
    }
    double points(Form& form, std::string_view label) override {
        return winOf(form).fontPoints(label);
    }
    int captionsTold(Form& form, std::string_view label) override {
        win32test::pump();  // the hook hears through the message queue
        // As a screen reader hears them on Windows.
        const HWND hwnd = winOf(form).control(label);
        // The answer takes both records for this one control: the name changes heard and the texts
        // set on it.
        return win32test::heardOnWindows(nameChanges_.of(hwnd), textsSet_.of(hwnd));
    }
    bool ticking(Form& form) override {
        // What the event loop waits on for the window's ticks.
        std::vector<ArmedTimer> armed;
        winOf(form).armedTimers(armed);
        return !armed.empty();
    }

    void click(Form& form, std::string_view name) override {
        Win32Window& window = winOf(form);
        const auto& items = window.definition().menu;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].name == name) {
                // A menu item's command id is kFirstMenuId plus its place in the definition, so
                // the third item is kFirstMenuId + 2. This must match how the window numbers its
                // menu. The zero high word and zero last argument mark a menu command.
                SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(kFirstMenuId + i, 0), 0);
                return;
            }
        }
        const HWND control = window.control(name);
        // This is the notification a static control sends its parent when clicked: id and code
        // packed in one argument, handle in the other. It goes straight to the parent, so no mouse
        // input is involved.
        SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), STN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
    }
    // Clicking the frame's close button leads to this same message, so the window's own close
    // handling decides what happens.
    void close(Form& form) override { SendMessageW(winOf(form).hwnd(), WM_CLOSE, 0, 0); }

  private:
    // Declared ahead of the two listeners, so the session is made before them and destroyed after
    // them.
    win32test::Session session_;
    win32test::NameChangesHeard nameChanges_{GetCurrentProcessId()};
    win32test::TextsSet textsSet_;
};

}  // namespace

std::unique_ptr<Driver> makeDriver() {
    return std::make_unique<Win32Driver>();
}

}  // namespace contract
