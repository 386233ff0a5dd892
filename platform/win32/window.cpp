/*
 * Builds a native window from its WindowDef and turns the messages Windows sends it into calls of
 * the program's handlers. create() makes the menu, the window, then its controls and timers, and
 * sizes everything last, because the window's own DPI is known only once it exists. The window's
 * user data holds the object's address: procedure() reads it and passes the message to handle(),
 * where an empty result from a message method means the default procedure answers. Handlers may
 * close the window they run in, so busy_ and destroyed_ together put off its release until the
 * outermost message call is done.
 */
#include "platform/win32/window.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/accessibility.h"
#include "platform/faces.h"
#include "platform/layer.h"
#include "platform/layout.h"
#include "platform/win32/accessible.h"
#include "platform/win32/backend.h"
#include "platform/win32/dpi.h"
#include "platform/win32/fonts.h"
#include "platform/win32/resources.h"
#include "platform/win32/text.h"
#include "resources/resource.h"

namespace platform::win32 {

namespace {

constexpr wchar_t kClassName[] = L"ClockLayerWindow";
// WS_CLIPCHILDREN keeps the window's background fill off its controls. The frame computations must
// use these same styles, or the client area comes out wrong.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;
// Controls and timers share one run of ids from here, clear of IDOK and IDCANCEL below and of the
// menu's ids above.
constexpr int kFirstControlId = 100;

// Centred windows go on the primary monitor, where a program's first window is expected,
// rather than wherever the cursor happens to be.
RECT primaryWorkArea() {
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof info;
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (primary && GetMonitorInfoW(primary, &info)) return info.rcWork;
    // The whole screen stands as the answer if the work area cannot be read either.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Id 0 stands for no icon and gives an empty handle. The image is loaded without LR_SHARED, so it
// belongs to the returned handle.
IconHandle loadIcon(HINSTANCE instance, int id, int size) {
    if (id == 0) return nullptr;
    return IconHandle(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace

// The backend and the definition are kept by reference and must outlive the window; the form may
// be null.
Win32Window::Win32Window(Win32Backend& backend, const WindowDef& definition, Win32Form* form)
    : Window(definition), backend_(backend), form_(form) {}

// After an ordinary close both form_ and hwnd_ are null already, and nothing is left to do here.
// Otherwise the window goes without onDestroy() or onNcDestroy() running. Fonts, brushes and icons
// are members, so they are freed after this body, when no control draws with them any more.
Win32Window::~Win32Window() {
    if (form_) form_->windowDestroyed();
    if (hwnd_) {
        // Not through the procedure any more: this object is going.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

const wchar_t* Win32Window::className() {
    return kClassName;
}

ATOM Win32Window::registerClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    // Shown by a window that has no icon set; layout() sets the definition's own over it.
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_CLOCKFACE));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;  // WM_ERASEBKGND paints the window's own colour
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
}

Status Win32Window::create() {
    // Checked before anything is built, so a missing icon or picture fails with nothing to undo.
    // An id of 0 means the name has no resource.
    const Status found = resourcesFound(definition(), [](Resource kind, std::string_view name) {
        return (kind == Resource::Icon ? iconResource(name) : pictureResource(name).normal) != 0;
    });
    if (found.failed()) return found;

    // The handle owns the menu until a window has taken it, so each early return below destroys
    // it.
    MenuHandle menu;
    if (!definition().menu.empty()) {
        menu.reset(CreateMenu());
        if (!menu) return lastErrorStatus();
        // Ids follow the definition's order, and onCommand() relies on that: the third item gets
        // 40003, and 40003 - 40001 leads back to index 2.
        UINT_PTR id = kFirstMenuId;
        for (const MenuItemDef& item : definition().menu) {
            if (!AppendMenuW(menu.get(), MF_STRING, id++, widen(item.caption).c_str())) {
                return lastErrorStatus();
            }
        }
    }

    // Sized for the system DPI first; once the window exists, for its own.
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (definition().startPosition == StartPosition::CenterScreen) {
        // Built on the monitor it is centred on, so that it has that monitor's DPI.
        const RECT work = primaryWorkArea();
        // Only the monitor matters here; placeAtStart() finds the real position once the size is
        // final.
        x = work.left;
        y = work.top;
    }
    const UINT dpi = systemDpi();
    RECT outer{0, 0, twipsToPixels(definition().clientWidth, dpi),
               twipsToPixels(definition().clientHeight, dpi)};
    // Grows the client rectangle outwards, so left and top turn negative and the size must be
    // taken as a difference. With 8 pixel borders and 31 pixels above, a client of 300 by 200
    // becomes -8, -31, 308, 208: a window of 316 by 239.
    adjustWindowRect(outer, kStyle, menu != nullptr, kExStyle, dpi);

    // The last argument reaches procedure() with WM_NCCREATE, which sets hwnd_ during this call;
    // messages sent while the window is being created are already handled by this object.
    const HWND created =
        CreateWindowExW(kExStyle, kClassName, widen(definition().caption).c_str(), kStyle, x, y,
                        outer.right - outer.left, outer.bottom - outer.top, nullptr, menu.get(),
                        backend_.instance(), this);
    if (!created) return lastErrorStatus();
    // A window destroys its menu along with itself, so the handle must not do it a second time.
    static_cast<void>(menu.release());  // the window's now

    if (const Status status = createChildren(); status.failed()) {
        // This runs onDestroy(), onNcDestroy() and the release in procedure() before it returns.
        // Only the local status is used afterwards, no member.
        DestroyWindow(hwnd_);
        return status;
    }
    if (definition().role == WindowRole::Dialog) {
        // A function is handed over rather than a text, so that each call reads the captions as
        // they are then.
        describeDialog(hwnd_, backend_.com(), [this] { return widen(dialogDescription()); });
    }
    dpi_ = windowDpi(hwnd_);
    layout(dpi_);
    setClientSize();
    // Last, because centring needs the outer size that setClientSize() settled on.
    if (definition().startPosition == StartPosition::CenterScreen) placeAtStart();
    return kOk;
}

// Creation order sets the order in which the Tab key visits the controls, hence inTabOrder(). A
// label, a running timer and a text box get ids 100, 101 and 102. On failure, what was made so far
// stays in the members, and create() destroys the window.
Status Win32Window::createChildren() {
    int id = kFirstControlId;
    for (const ControlDef* control : inTabOrder(definition().controls)) {
        if (control->kind == ControlKind::Timer) {
            // A timer that does not run uses up no id and gets no object.
            if (!timerRuns(control->intervalMs)) continue;
            auto timer = std::make_unique<TickTimer>(*control, hwnd_, id++);
            if (!timer->start()) return lastErrorStatus();
            timers_.push_back(std::move(timer));
            continue;
        }
        // Allocated singly so that its address holds while children_ grows: textBoxes_ and fonts_
        // use that address as their key.
        auto child = std::make_unique<Child>();
        child->definition = control;
        child->id = id++;
        const bool clickable =
            control->kind == ControlKind::Label && handles(control->name, Event::Click);
        if (const Status made =
                createControl(*child, hwnd_, backend_.instance(), clickable, backend_.com());
            made.failed()) {
            return made;
        }
        if (control->kind == ControlKind::TextBox) {
            // The base class owns the text box object; the map only points to it, so that
            // onCommand() can get from a child to its box.
            textBoxes_.emplace(child.get(), &add(std::make_unique<Win32TextBox>(*this, *child)));
        } else if (control->kind == ControlKind::Label) {
            add(std::make_unique<Win32Label>(*this, *child));
        }
        // Joins the list last. childOf() therefore finds a text box only when its textBoxes_ entry
        // exists, which the at() in onCommand() depends on; notifications sent during creation
        // find no child.
        children_.push_back(std::move(child));
    }
    return kOk;
}

// Works from the definition's twips each time, not from the present pixels, so rounding does not
// build up over repeated DPI changes.
void Win32Window::layout(UINT dpi) {
    dpi_ = dpi;
    const FontHandle previousGuiFont = std::move(guiFont_);  // in use until every control moved
    guiFont_ = createGuiFont(dpi);
    // A twip is 1/1440 inch: 1500 twips are 100 pixels at 96 DPI and 150 at 144.
    const auto pixels = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    for (const auto& child : children_) {
        if (!child->hwnd) continue;
        const Rect& box = child->definition->twips;
        SetWindowPos(child->hwnd, nullptr, pixels(box.left), pixels(box.top), pixels(box.width),
                     pixels(box.height), SWP_NOZORDER | SWP_NOACTIVATE);
        // After the move, since fitting a label's font measures the control at its new size.
        applyFont(*child);
    }

    const int iconId = iconResource(definition().icon);
    IconHandle big = loadIcon(backend_.instance(), iconId, systemMetric(SM_CXICON, dpi));
    IconHandle small = loadIcon(backend_.instance(), iconId, systemMetric(SM_CXSMICON, dpi));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    // The old icons are let go only here, when the window has been given the new ones.
    bigIcon_ = std::move(big);
    smallIcon_ = std::move(small);
}

// Also used after a DPI change, so it takes the frame and menu from the window as it stands and
// leaves its position alone.
void Win32Window::setClientSize() {
    const int width = twipsToPixels(definition().clientWidth, dpi_);
    const int height = twipsToPixels(definition().clientHeight, dpi_);
    RECT outer{0, 0, width, height};
    adjustWindowRect(outer, kStyle, GetMenu(hwnd_) != nullptr, kExStyle, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A wrapped menu bar or an unusual frame makes the computed size wrong: correct it by what
    // the client area came out as.
    RECT client{};
    RECT window{};
    if (!GetClientRect(hwnd_, &client) || !GetWindowRect(hwnd_, &window)) return;
    // A client rectangle starts at 0, so right and bottom are its size. If 200 pixels were wanted
    // and a menu bar wrapped onto a second row of 20, bottom is 180, dy is 20, and the window
    // grows by 20.
    const int dx = width - client.right;
    const int dy = height - client.bottom;
    if (dx != 0 || dy != 0) {
        SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left + dx,
                     window.bottom - window.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32Window::placeAtStart() {
    const RECT work = primaryWorkArea();
    RECT window{};
    if (!GetWindowRect(hwnd_, &window)) return;
    const Point corner =
        centredIn(Rect{work.left, work.top, work.right - work.left, work.bottom - work.top},
                  window.right - window.left, window.bottom - window.top);
    SetWindowPos(hwnd_, nullptr, corner.x, corner.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Needs guiFont_ to be made already, and the control's text and size to be current, as both can
// decide the font size. Pictures have no font.
void Win32Window::applyFont(Child& child) {
    const ControlDef& control = *child.definition;
    if (!child.hwnd || control.kind == ControlKind::Image) return;
    FontHandle own;
    // Stays 0 for a control that uses the window's default font, which is what fontPoints()
    // reports.
    child.points = 0;
    if (control.font) {
        const std::wstring face = chooseTypeface(*control.font, guiFace(dpi_));
        double points = control.font->points;
        // A substitute typeface may run wider or taller than the one asked for, so a label's size
        // is fitted to its box with the caption it shows now. Other controls keep the defined
        // size.
        if (control.kind == ControlKind::Label && standsIn(*control.font, narrow(face))) {
            RECT box{};
            GetClientRect(child.hwnd, &box);
            points = fittingPoints(*control.font, face, dpi_, windowText(child.hwnd),
                                   SIZE{box.right, box.bottom});
        }
        own = createFont(*control.font, face, points, dpi_);
        child.points = points;
    }
    const HFONT font = own ? own.get() : guiFont_.get();
    SendMessageW(child.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The control has let go of its previous font now.
    if (own) {
        // WM_SETFONT passes on no ownership: the map must keep the font for as long as the control
        // draws with it. Replacing the entry frees the old font, so this has to follow the
        // message.
        fonts_[&child] = std::move(own);
    } else {
        fonts_.erase(&child);
    }
}

// An unknown name gives 0 too, the same answer as for the default font.
double Win32Window::fontPoints(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->definition->name == name) return child->points;
    }
    return 0;
}

std::string Win32Window::dialogDescription() const {
    return platform::dialogDescription(definition(), [this](const ControlDef& control) {
        // The lambda's parameter hides the method of the same name, hence this->. A label without
        // a window counts as empty text.
        const HWND label = this->control(control.name);
        return label ? narrow(windowText(label)) : std::string();
    });
}

HWND Win32Window::control(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->definition->name == name) return child->hwnd;
    }
    return nullptr;
}

void Win32Window::timerDue(TickTimer& timer, Wake wake) {
    // Through a tick that begins a second, where a shown time changes, the caret of the focused
    // box is hidden, from before the tick's time: a visible caret is drawn off and on again,
    // and its blink restarted, at each of its moves as a text is set (under Wine, each a round
    // trip to the wine server ahead of the new second's pixels).
    struct HiddenCaret {
        bool hidden = false;
        // Runs on each way out of timerDue(). Hides are counted by the system, so the caret is
        // shown again only if HideCaret() succeeded; it fails when no window of this thread has a
        // caret.
        ~HiddenCaret() {
            if (hidden) ShowCaret(nullptr);
        }
    } caret;
    const std::function<void()> hideCaret = [&caret] { caret.hidden = HideCaret(nullptr); };
    if (!timer.take(wake, timer.beginsSecond() ? hideCaret : nullptr)) return;
    // Cleared right before the handler, so that only texts written from here on call for a redraw.
    textsWritten_ = false;
    deliver(timer.definition().name, Event::Tick);
    // The handler may have closed the window. Its timers must then stay unarmed, and hwnd_ may be
    // null, which RedrawWindow() would take to mean the desktop. The object itself is still there,
    // as procedure() counts this call in busy_.
    if (closing() || runEnded()) return;
    // The tick's texts on screen first, then the next tick armed (arming either timer again
    // replaces what was armed). A tick that set no text has nothing to draw.
    if (textsWritten_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!timer.armNext()) {
        // A clock that stops without a word would be wrong for good: the user is told.
        failUntrapped(std::make_exception_ptr(RuntimeError(
                          lastErrorStatus(), std::string(timer.definition().name), "Timer")),
                      definition().name);
    }
}

// Adds to the list without clearing it, so one list can gather several windows. The id is the one
// timerWithId() looks up.
void Win32Window::armedTimers(std::vector<ArmedTimer>& timers) const {
    if (closing() || !hwnd_) return;
    for (const auto& timer : timers_) {
        if (const HANDLE armed = timer->armedWaitable())
            timers.push_back({armed, hwnd_, timer->id()});
    }
}

void Win32Window::loopLeftWait() {
    if (closing() || !hwnd_) return;
    for (const auto& timer : timers_) timer->loopLeftWait();
}

// Stopped timers stay in timers_: a tick handler may close its own window, and timerDue() still
// holds a reference to the timer then.
void Win32Window::stopTimers() {
    for (const auto& timer : timers_) timer->stop();
}

TickTimer* Win32Window::timerWithId(int id) {
    for (const auto& timer : timers_) {
        if (timer->id() == id) return timer.get();
    }
    return nullptr;
}

Child* Win32Window::childOf(HWND hwnd) {
    // Needed because children of a destroyed window have a null handle, which a null argument
    // would otherwise match.
    if (!hwnd) return nullptr;
    for (const auto& child : children_) {
        if (child->hwnd == hwnd) return child.get();
    }
    return nullptr;
}

LRESULT CALLBACK Win32Window::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Window* window = nullptr;
    if (message == WM_NCCREATE) {
        window =
            static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Set before handle() is called, which passes hwnd_ on to the default procedure.
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    } else {
        window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    // A few messages, WM_GETMINMAXINFO among them, arrive before WM_NCCREATE and find no object;
    // so do any after onNcDestroy() has cleared the address.
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);

    LRESULT result = 0;
    // Messages nest. If a click handler destroys its window, WM_COMMAND holds the count at 1 while
    // WM_DESTROY and WM_NCDESTROY each raise it to 2 and drop it back to 1. The release waits
    // until WM_COMMAND itself brings it to 0.
    ++window->busy_;
    // Handlers run inside deliver(), which catches; anything else must not leave this frame.
    try {
        result = window->handle(message, wParam, lParam);
    } catch (...) {
        failUntrapped(std::current_exception(), window->definition().name);
    }
    // A window destroyed under a handler of its own is let go only once that has returned.
    if (--window->busy_ == 0 && window->destroyed_) window->backend_.release(*window);
    return result;
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    std::optional<LRESULT> handled;
    switch (message) {
        case WM_TIMER:
            handled = onTimer(static_cast<int>(wParam), Wake::SetTimer);
            break;
        case kTimerDueMessage:
            // Here lParam says what woke the window, whereas WM_TIMER can only come from SetTimer.
            handled = onTimer(static_cast<int>(wParam), static_cast<Wake>(lParam));
            break;
        case WM_ENTERMENULOOP:
        case WM_ENTERSIZEMOVE:
        case WM_EXITMENULOOP:
        case WM_EXITSIZEMOVE:
            // Leaves the result empty, so the default procedure gets these messages as well.
            onModalLoop(message == WM_ENTERMENULOOP || message == WM_ENTERSIZEMOVE);
            break;
        case WM_COMMAND:
            handled = onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            break;
        case WM_CTLCOLORSTATIC:
        case WM_DRAWITEM:
        case WM_ERASEBKGND:
            handled = onPaint(message, wParam, lParam);
            break;
        case WM_ACTIVATE:
            handled = onActivate(LOWORD(wParam), HIWORD(wParam) != 0);
            break;
        case WM_DPICHANGED:
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            handled = onDisplayChange(message, wParam, lParam);
            break;
        case WM_DESTROY:
            onDestroy();
            return 0;
        case WM_NCDESTROY:
            // Must return directly: hwnd_ is null by now, so the default call at the end would
            // have no window.
            return onNcDestroy(wParam, lParam);
        default:
            break;
    }
    return handled ? *handled : DefWindowProcW(hwnd_, message, wParam, lParam);
}

std::optional<LRESULT> Win32Window::onTimer(int id, Wake wake) {
    TickTimer* timer = timerWithId(id);
    // An id without a timer is left to the default procedure.
    if (!timer) return std::nullopt;
    timerDue(*timer, wake);
    return 0;
}

// While a menu is open or the window is being dragged, the system runs a message loop of its own
// in place of the program's, so each timer is told when that starts and ends.
void Win32Window::onModalLoop(bool entered) {
    for (const auto& timer : timers_) {
        if (entered) {
            timer->modalLoopEntered();
        } else {
            timer->modalLoopLeft();
        }
    }
}

std::optional<LRESULT> Win32Window::onCommand(int id, int code, HWND control) {
    if (!control) {
        // IDOK is 1, giving an index of -40000, which the range check turns away. A code of 0
        // marks a menu choice.
        const int item = id - kFirstMenuId;
        if (code == 0 && item >= 0 && item < static_cast<int>(definition().menu.size())) {
            deliver(definition().menu[static_cast<std::size_t>(item)].name, Event::Click);
        }
        return 0;  // IDOK and IDCANCEL from dialog navigation too
    }
    const Child* child = childOf(control);
    if (!child) return std::nullopt;
    // Notification codes are numbered separately for each class of control, so a code means
    // something only together with the kind.
    if (child->definition->kind == ControlKind::TextBox && code == EN_CHANGE) {
        textBoxes_.at(child)->changed();
    } else if (child->definition->kind == ControlKind::Label && code == STN_CLICKED) {
        deliver(child->definition->name, Event::Click);
    }
    return 0;
}

std::optional<LRESULT> Win32Window::onPaint(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLORSTATIC) {
        const Child* child = childOf(reinterpret_cast<HWND>(lParam));
        // Read-only and disabled edit boxes send this message too, hence the test for a label.
        // Labels in the default colour are left to the system.
        if (child && child->definition->kind == ControlKind::Label &&
            !std::holds_alternative<DefaultColour>(child->definition->background)) {
            // The result is the brush the system paints with and does not free, so it comes from
            // brushes_, which lives as long as the window.
            return paintLabel(reinterpret_cast<HDC>(wParam), *child, brushes_);
        }
        return std::nullopt;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const Child* child = childOf(item->hwndItem);
        if (!child || !child->picture) return std::nullopt;
        drawPicture(*item, *child, brushes_.of(definition().background, kDefaultBackground), dpi_);
        return TRUE;
    }
    RECT client{};  // WM_ERASEBKGND
    GetClientRect(hwnd_, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client,
             brushes_.of(definition().background, kDefaultBackground));
    // Non-zero says the background is done; the class has no brush that could do it instead.
    return 1;
}

std::optional<LRESULT> Win32Window::onActivate(WORD state, bool minimised) {
    // Keyboard focus goes back to the control that had it, or to the first tab stop.
    if (state == WA_INACTIVE) {
        // As the window is deactivated the focus is still on its control, so this is the moment to
        // remember it.
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        return std::nullopt;
    }
    if (minimised) return std::nullopt;
    // The remembered handle counts only if it is still a child of this window.
    HWND target = lastFocus_ && IsChild(hwnd_, lastFocus_) ? lastFocus_ : nullptr;
    if (!target) target = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    // A target that is no tab stop is refused, be it remembered or found; the default procedure
    // then gives the focus to the window.
    if (!target || !(GetWindowLongPtrW(target, GWL_STYLE) & WS_TABSTOP)) return std::nullopt;
    SetFocus(target);
    // An answer of 0 keeps the default procedure from moving the focus off the control again, onto
    // the window itself.
    return 0;
}

std::optional<LRESULT> Win32Window::onDisplayChange(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DPICHANGED) {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // The suggested rectangle supplies the position. Its size is provisional: layout() must
        // first set the new dpi_, from which setClientSize() works out the exact one.
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        layout(HIWORD(wParam));
        setClientSize();
        return 0;
    }
    if (message == WM_SETTINGCHANGE && wParam == SPI_SETNONCLIENTMETRICS) {
        layout(dpi_);  // the dialog font changed
    } else if (message == WM_SYSCOLORCHANGE) {
        // The controls too: the window clips its children, and a theme change repaints none.
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return std::nullopt;
}

// Closing is marked first, so that no event raised during the rest of the teardown reaches a
// handler. Clearing form_ keeps the destructor from telling the form twice. The object lives on
// after this, until procedure() releases it.
void Win32Window::onDestroy() {
    // Closed through its frame or at the end of the run; no program code runs.
    beginClosing();
    if (form_) form_->windowDestroyed();
    form_ = nullptr;
    stopTimers();
    backend_.windowDestroyed(*this);
}

// The last message the object sees. The default procedure goes first, while hwnd_ is still valid.
// The child windows are gone by now, so their handles are cleared and control() returns nullptr
// from here on. Setting destroyed_ lets procedure() release the object once no call is under way.
LRESULT Win32Window::onNcDestroy(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProcW(hwnd_, WM_NCDESTROY, wParam, lParam);
    for (const auto& child : children_) child->hwnd = nullptr;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    destroyed_ = true;
    return result;
}

}  // namespace platform::win32
