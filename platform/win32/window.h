#pragma once

// A top-level window built from its definition: its child controls, timers and messages.

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/definition.h"
#include "platform/win32/controls.h"
#include "platform/win32/handles.h"
#include "platform/win32/painting.h"
#include "platform/win32/tick_timer.h"
#include "platform/window.h"

namespace platform::win32 {

class Win32Backend;
class Win32Form;

// Command ids of the menu items; clear of IDOK and IDCANCEL, which dialog navigation sends.
inline constexpr int kFirstMenuId = 40001;

// The waitable timer of a timer control, armed for its next tick.
struct ArmedTimer {
    HANDLE timer = nullptr;
    HWND window = nullptr;
    int id = 0;
};

class Win32Window final : public Window {
  public:
    Win32Window(Win32Backend& backend, const WindowDef& definition, Win32Form* form);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Builds the window, hidden, with its menu, controls and timers, sized and placed.
    Status create();

    HWND hwnd() const { return hwnd_; }
    // The control of that name, or nullptr (timers, unknown names, a destroyed window).
    HWND control(std::string_view name) const;
    UINT dpi() const { return dpi_; }
    void detachForm() { form_ = nullptr; }
    // The backend's too: when the run ends, every window starts to close at once.
    using Window::beginClosing;
    // For good: no timer of the window ticks again.
    void stopTimers();
    // The font for a control, chosen and sized again (after a new caption or DPI).
    void applyFont(Child& child);
    // The size a control's font is drawn at; 0 for the window's default font.
    double fontPoints(std::string_view control) const;
    // What a dialog tells assistive technology it shows, with its labels' captions as they are.
    std::string dialogDescription() const;
    // A control's text was set: the tick draws the window before its next one is armed.
    void textWritten() { textsWritten_ = true; }
    // The waitable timers of this window armed for a tick.
    void armedTimers(std::vector<ArmedTimer>& timers) const;
    // The message loop left its wait for other than a tick: its timers' ticks need SetTimer
    // beside them until it waits again.
    void loopLeftWait();

    static const wchar_t* className();
    static ATOM registerClass(HINSTANCE instance);

  private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // One per family of messages; none where the default procedure handles the message.
    std::optional<LRESULT> onTimer(int id, Wake wake);
    // The system's menu or move loop began or ended: the tick timers stand by for it.
    void onModalLoop(bool entered);
    std::optional<LRESULT> onCommand(int id, int code, HWND control);
    std::optional<LRESULT> onPaint(UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> onActivate(WORD state, bool minimised);
    std::optional<LRESULT> onDisplayChange(UINT message, WPARAM wParam, LPARAM lParam);
    void onDestroy();
    LRESULT onNcDestroy(WPARAM wParam, LPARAM lParam);
    Status createChildren();
    // A timer control's tick, from what woke the window for it.
    void timerDue(TickTimer& timer, Wake wake);
    TickTimer* timerWithId(int id);
    void layout(UINT dpi);
    void setClientSize();
    void placeAtStart();
    Child* childOf(HWND hwnd);

    Win32Backend& backend_;
    Win32Form* form_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    int busy_ = 0;  // window procedure calls under way
    bool textsWritten_ = false;
    bool destroyed_ = false;  // WM_NCDESTROY came: the procedure sees it no more
    HWND lastFocus_ = nullptr;
    std::vector<std::unique_ptr<Child>> children_;
    std::vector<std::unique_ptr<TickTimer>> timers_;
    std::map<const Child*, Win32TextBox*> textBoxes_;
    FontHandle guiFont_;
    std::map<const Child*, FontHandle> fonts_;
    Brushes brushes_;
    IconHandle bigIcon_;
    IconHandle smallIcon_;
};

}  // namespace platform::win32
