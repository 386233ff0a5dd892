#pragma once

// The layer on the Windows API: one top-level window per definition, with child controls.

#include <windows.h>

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/faces.h"
#include "platform/layer.h"
#include "platform/layout.h"
#include "platform/win32/handles.h"
#include "platform/win32/picture.h"
#include "platform/win32/tick_timer.h"

namespace platform::win32 {

class Win32Backend;
class Win32Form;
class Win32Window;

// Command ids of the menu items; clear of IDOK and IDCANCEL, which dialog navigation sends.
inline constexpr int kFirstMenuId = 40001;

// Sent to a window by the message loop when the waitable timer of its timer control (wParam:
// the control's id) is due, so that the tick runs inside the window procedure as WM_TIMER does;
// posted by the system's wait thread too (lParam: the Wake).
inline constexpr UINT kTimerDueMessage = WM_APP + 1;

// The waitable timer of a timer control, armed for its next tick.
struct ArmedTimer {
    HANDLE timer = nullptr;
    HWND window = nullptr;
    int id = 0;
};

// A child control of a window: a text box, label or image.
struct Child {
    const ControlDef* definition = nullptr;
    HWND hwnd = nullptr;
    int id = 0;
    std::unique_ptr<Picture> picture;    // image controls: the picture at 1x
    std::unique_ptr<Picture> picture2x;  // and at 2x, where the program has one
    double points = 0;                   // the size its font is drawn at
};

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
    // The waitable timers of this window armed for a tick.
    void armedTimers(std::vector<ArmedTimer>& timers) const;

    static const wchar_t* className();
    static ATOM registerClass(HINSTANCE instance);

  private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // One per family of messages; none where the default procedure handles the message.
    std::optional<LRESULT> onTimer(int id, Wake wake);
    std::optional<LRESULT> onCommand(int id, int code, HWND control);
    std::optional<LRESULT> onPaint(UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> onActivate(WORD state, bool minimised);
    std::optional<LRESULT> onDisplayChange(UINT message, WPARAM wParam, LPARAM lParam);
    void onDestroy();
    LRESULT onNcDestroy(WPARAM wParam, LPARAM lParam);
    Status createChildren();
    // A text box, label or image: a child window of the system's own classes.
    Status createControl(Child& child);
    // A timer control's tick, from what woke the window for it.
    void timerDue(TickTimer& timer, Wake wake);
    TickTimer* timerWithId(int id);
    void layout(UINT dpi);
    void setClientSize();
    void placeAtStart();
    Child* childOf(HWND hwnd);
    COLORREF colourOf(const Colour& colour, int defaultIndex);
    HBRUSH brushOf(const Colour& colour, int defaultIndex);
    LRESULT paintLabel(HDC dc, const Child& child);
    void drawPicture(const DRAWITEMSTRUCT& item);

    Win32Backend& backend_;
    Win32Form* form_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    int busy_ = 0;            // window procedure calls under way
    bool destroyed_ = false;  // WM_NCDESTROY came: the procedure sees it no more
    HWND lastFocus_ = nullptr;
    std::vector<std::unique_ptr<Child>> children_;
    std::vector<std::unique_ptr<TickTimer>> timers_;
    std::map<const Child*, Win32TextBox*> textBoxes_;
    FontHandle guiFont_;
    std::map<const Child*, FontHandle> fonts_;
    std::map<COLORREF, BrushHandle> brushes_;
    IconHandle bigIcon_;
    IconHandle smallIcon_;
};

class Win32Form final : public Form {
  public:
    Win32Form(Win32Backend& backend, const WindowDef& definition)
        : Form(definition), backend_(backend) {}
    ~Win32Form() override;

    Win32Window* window() const { return window_; }
    void windowDestroyed() { window_ = nullptr; }

  protected:
    Status open() override;

  private:
    Win32Backend& backend_;
    Win32Window* window_ = nullptr;  // null until built, and again once its window is destroyed
};

// COM on this thread, for as long as the backend lives: WIC decodes the pictures with it.
class ComApartment {
  public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool initialised_;
};

class Win32Backend final : public Backend {
  public:
    explicit Win32Backend(HINSTANCE instance);
    ~Win32Backend() override;  // destroys the windows still open
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    std::unique_ptr<Form> createForm(const WindowDef& definition) override;
    void endRun(int exitStatus) override;
    void stopTimers() override;
    void showError(std::string_view title, const std::string& message) override;

    HINSTANCE instance() const { return instance_; }
    std::size_t openWindows() const;
    // The run has ended: no more handlers, no quit of our own when the last window goes.
    bool runEnded() const { return ended_; }

    // Waits up to timeoutMs for a message or a due timer and handles what came, as the event
    // loop does; false once WM_QUIT came, with its exit status.
    bool processEvents(DWORD timeoutMs, int& exitStatus);
    // The event loop, to WM_QUIT; its exit status.
    int runMessageLoop();

    // Window lifetime: a built window is kept here until its procedure has finished with it.
    void adopt(std::unique_ptr<Win32Window> window);
    void windowDestroyed(const Win32Window& window);
    void release(const Win32Window& window);

  private:
    ComApartment com_;  // first made, last ended
    HINSTANCE instance_;
    ATOM windowClass_;
    std::vector<std::unique_ptr<Win32Window>> windows_;
    bool ended_ = false;
    // endRun's exit status: a modal loop that ends on the WM_QUIT posted with it may take it.
    std::optional<int> endStatus_;
};

}  // namespace platform::win32
