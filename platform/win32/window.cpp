// Top-level windows and their controls, built from the definitions.
#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "platform/accessibility.h"
#include "platform/contrast.h"
#include "platform/win32/accessible.h"
#include "platform/win32/dpi.h"
#include "platform/win32/fonts.h"
#include "platform/win32/resources.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_backend.h"
#include "resources/resource.h"

namespace platform::win32 {

namespace {

constexpr wchar_t kClassName[] = L"ClockLayerWindow";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;
constexpr int kFirstControlId = 100;
constexpr int kDefaultBackground = COLOR_BTNFACE;
// Not in every SDK's headers yet; the flag is refused where the system lacks it.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// How much sooner than its due time a WM_TIMER may come and still be the armed tick's: the
// system's clocks may disagree by a little, and a stale one comes a whole wait sooner.
constexpr std::chrono::milliseconds kStaleTimerSlack{2};
// One timer interrupt at the system's default rate (15.6 ms), and a little.
constexpr UINT kModalLoopSlackMs = 16;

// Centred windows go on the primary monitor, where a program's first window is expected,
// rather than wherever the cursor happens to be.
RECT primaryWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (primary && GetMonitorInfoW(primary, &info)) return info.rcWork;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

Rgb toRgb(COLORREF colour) {
    return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

std::wstring windowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Both renderings of a picture the definitions name, which the window has found carried.
Status loadPictures(HINSTANCE instance, std::string_view name, Child& child) {
    const PictureIds ids = pictureResource(name);
    auto picture = std::make_unique<Picture>();
    if (const Status loaded = loadPicture(instance, ids.normal, *picture); loaded.failed()) {
        return loaded;
    }
    child.picture = std::move(picture);
    auto twice = std::make_unique<Picture>();
    if (ids.twice != 0 && !loadPicture(instance, ids.twice, *twice).failed()) {
        child.picture2x = std::move(twice);
    }
    return kOk;
}

IconHandle loadIcon(HINSTANCE instance, int id, int size) {
    if (id == 0) return nullptr;
    return IconHandle(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace

Win32TextBox::Win32TextBox(Win32Window& window, const Child& child)
    : TextBox(window, *child.definition), window_(window), child_(child) {}

Status Win32TextBox::ready(std::string_view, std::string_view) const {
    return child_.hwnd ? kOk : kDisconnected;
}

Status Win32TextBox::writeText(std::string_view text) {
    settingText_ = true;  // the EN_CHANGE this sends is ours: the layer raises the event
    const bool set = SetWindowTextW(child_.hwnd, widen(text).c_str()) != FALSE;
    const Status failure = set ? kOk : lastErrorStatus();
    settingText_ = false;
    return failure;
}

Status Win32TextBox::readText(std::string& text) const {
    // Both calls return 0 for an empty box too; only the last error tells a failure.
    SetLastError(ERROR_SUCCESS);
    const int length = GetWindowTextLengthW(child_.hwnd);
    if (length == 0 && GetLastError() != ERROR_SUCCESS) return lastErrorStatus();
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    SetLastError(ERROR_SUCCESS);
    const int copied = GetWindowTextW(child_.hwnd, wide.data(), length + 1);
    if (copied == 0 && GetLastError() != ERROR_SUCCESS) return lastErrorStatus();
    wide.resize(static_cast<std::size_t>(copied));
    text = narrow(wide);
    return kOk;
}

void Win32TextBox::changed() {
    if (settingText_) return;
    window_.deliver(name(), Event::Change);
}

Win32Label::Win32Label(Win32Window& window, Child& child)
    : Label(window, *child.definition), window_(window), child_(child) {}

Status Win32Label::ready(std::string_view, std::string_view) const {
    return child_.hwnd ? kOk : kDisconnected;
}

Status Win32Label::writeCaption(std::string_view caption) {
    const std::wstring wide = widen(caption);
    const bool changed = windowText(child_.hwnd) != wide;
    if (!SetWindowTextW(child_.hwnd, wide.c_str())) return lastErrorStatus();
    window_.applyFont(child_);  // a stand-in face is fitted to the new caption
    if (changed) {
        // The label's name is its caption; a dialog's description holds it too.
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, child_.hwnd, OBJID_CLIENT, CHILDID_SELF);
        if (window_.definition().role == WindowRole::Dialog) {
            NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, window_.hwnd(), OBJID_CLIENT,
                           CHILDID_SELF);
        }
    }
    return kOk;
}

Win32Window::Win32Window(Win32Backend& backend, const WindowDef& definition, Win32Form* form)
    : Window(definition), backend_(backend), form_(form) {}

Win32Window::~Win32Window() {
    if (form_) form_->windowGone();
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
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_CLOCKFACE));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;  // WM_ERASEBKGND paints the window's own colour
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
}

Status Win32Window::create() {
    const Status found = resourcesFound(definition(), [](Resource kind, std::string_view name) {
        return (kind == Resource::Icon ? iconResource(name) : pictureResource(name).normal) != 0;
    });
    if (found.failed()) return found;

    MenuHandle menu;
    if (!definition().menu.empty()) {
        menu.reset(CreateMenu());
        if (!menu) return lastErrorStatus();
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
        x = work.left;
        y = work.top;
    }
    const UINT dpi = systemDpi();
    RECT outer{0, 0, twipsToPixels(definition().clientWidth, dpi),
               twipsToPixels(definition().clientHeight, dpi)};
    adjustWindowRect(outer, kStyle, menu != nullptr, kExStyle, dpi);

    const HWND created =
        CreateWindowExW(kExStyle, kClassName, widen(definition().caption).c_str(), kStyle, x, y,
                        outer.right - outer.left, outer.bottom - outer.top, nullptr, menu.get(),
                        backend_.instance(), this);
    if (!created) return lastErrorStatus();
    static_cast<void>(menu.release());  // the window's now

    if (const Status status = createChildren(); status.failed()) {
        DestroyWindow(hwnd_);
        return status;
    }
    if (definition().role == WindowRole::Dialog) {
        describeDialog(hwnd_, [this] { return widen(dialogDescription()); });
    }
    dpi_ = windowDpi(hwnd_);
    layout(dpi_);
    setClientSize();
    if (definition().startPosition == StartPosition::CenterScreen) placeAtStart();
    return kOk;
}

Status Win32Window::createChildren() {
    int id = kFirstControlId;
    for (const ControlDef* control : inTabOrder(definition().controls)) {
        auto child = std::make_unique<Child>();
        child->definition = control;
        child->id = id++;
        const Status made =
            control->kind == ControlKind::Timer ? createTimer(*child) : createControl(*child);
        if (made.failed()) return made;
        if (control->kind == ControlKind::TextBox) {
            textBoxes_.emplace(child.get(), &add(std::make_unique<Win32TextBox>(*this, *child)));
        } else if (control->kind == ControlKind::Label) {
            add(std::make_unique<Win32Label>(*this, *child));
        }
        children_.push_back(std::move(child));
    }
    return kOk;
}

Status Win32Window::createTimer(Child& child) {
    const ControlDef& control = *child.definition;
    if (!timerRuns(control.intervalMs)) return kOk;
    // Runs from the window's creation.
    child.schedule.emplace(std::chrono::milliseconds(control.intervalMs));
    // Before Windows 10 1803, a plain one: it comes at the first timer interrupt past its due
    // time, with no round-up to whole milliseconds as SetTimer's.
    for (const DWORD flags : {kHighResolutionTimer, DWORD{0}}) {
        if (child.waitable) break;
        child.waitable.reset(CreateWaitableTimerExW(nullptr, nullptr, flags, TIMER_ALL_ACCESS));
    }
    return armTimer(child, child.schedule->first(wallClockNow())) ? kOk : lastErrorStatus();
}

Status Win32Window::createControl(Child& child) {
    const ControlDef& control = *child.definition;
    DWORD exStyle = 0;
    const wchar_t* windowClass = L"STATIC";
    DWORD style = 0;
    switch (control.kind) {
        case ControlKind::TextBox:
            exStyle = WS_EX_CLIENTEDGE;
            windowClass = L"EDIT";
            style = WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
            break;
        case ControlKind::Label:
            // SS_LEFT wraps at word breaks and draws from the top-left corner.
            style = SS_LEFT | SS_NOTIFY | SS_NOPREFIX;
            break;
        case ControlKind::Image:
            if (const Status loaded = loadPictures(backend_.instance(), control.picture, child);
                loaded.failed()) {
                return loaded;
            }
            style = SS_OWNERDRAW;
            break;
        case ControlKind::Timer:
            return kUnexpected;  // createTimer's
    }
    child.hwnd = CreateWindowExW(exStyle, windowClass, widen(control.text).c_str(),
                                 WS_CHILD | (control.visible ? WS_VISIBLE : 0) | style, 0, 0, 0, 0,
                                 hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(child.id)),
                                 backend_.instance(), nullptr);
    if (!child.hwnd) return lastErrorStatus();
    describeControl(child.hwnd, control,
                    control.kind == ControlKind::Label && handles(control.name, Event::Click));
    return kOk;
}

void Win32Window::layout(UINT dpi) {
    dpi_ = dpi;
    const FontHandle previousGuiFont = std::move(guiFont_);  // in use until every control moved
    guiFont_ = createGuiFont(dpi);
    const auto pixels = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    for (const auto& child : children_) {
        if (!child->hwnd) continue;
        const Rect& box = child->definition->twips;
        SetWindowPos(child->hwnd, nullptr, pixels(box.left), pixels(box.top), pixels(box.width),
                     pixels(box.height), SWP_NOZORDER | SWP_NOACTIVATE);
        applyFont(*child);
    }

    const int iconId = iconResource(definition().icon);
    IconHandle big = loadIcon(backend_.instance(), iconId, systemMetric(SM_CXICON, dpi));
    IconHandle small = loadIcon(backend_.instance(), iconId, systemMetric(SM_CXSMICON, dpi));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    bigIcon_ = std::move(big);
    smallIcon_ = std::move(small);
}

void Win32Window::applyFont(Child& child) {
    const ControlDef& control = *child.definition;
    if (!child.hwnd || control.kind == ControlKind::Image) return;
    FontHandle own;
    child.points = 0;
    if (control.font) {
        const std::wstring face = chooseTypeface(*control.font, guiFace(dpi_));
        double points = control.font->points;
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
        fonts_[&child] = std::move(own);
    } else {
        fonts_.erase(&child);
    }
}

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

double Win32Window::fontPoints(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->definition->name == name) return child->points;
    }
    return 0;
}

std::string Win32Window::dialogDescription() const {
    return platform::dialogDescription(definition(), [this](const ControlDef& control) {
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

bool Win32Window::armTimer(Child& child, std::chrono::nanoseconds wait) {
    using Ticks = std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>;  // 100 ns
    // Rounded up: a tick may come late, never before its time.
    const auto ms = static_cast<UINT>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    const auto id = static_cast<UINT_PTR>(child.id);
    child.due = MonotonicClock::now() + wait;
    if (child.waitable) {
        LARGE_INTEGER due{};
        due.QuadPart = -std::chrono::ceil<Ticks>(wait).count();  // negative: from now
        if (SetWaitableTimer(child.waitable.get(), &due, 0, nullptr, nullptr, FALSE)) {
            child.waitableArmed = true;
            // The system's modal loops (a menu held open, a frame being dragged) wait on no
            // timer of ours: SetTimer, due a timer interrupt after it, ticks in them instead.
            return SetTimer(hwnd_, id, ms + kModalLoopSlackMs, nullptr) != 0;
        }
        child.waitable.reset();  // SetTimer alone from now on
    }
    child.waitableArmed = false;
    return SetTimer(hwnd_, id, ms, nullptr) != 0;
}

void Win32Window::timerDue(int id, bool waited) {
    Child* const child = childWithId(id);
    if (!child || !child->schedule) return;
    // A WM_TIMER of the arming before, generated while a late wake-up took the waitable
    // timer's tick: re-arming need not take it back, and it is no tick of the one armed now.
    if (!waited && child->waitable && MonotonicClock::now() + kStaleTimerSlack < child->due) {
        return;
    }
    // SetTimer's tick, in a modal loop or after a late wake-up: the waitable timer may have come
    // due unseen meanwhile. Cancelling leaves it signalled, and neither that nor arming it again
    // takes the signal back: taken here, or its tick would come again at once.
    if (!waited && child->waitable) {
        CancelWaitableTimer(child->waitable.get());
        WaitForSingleObject(child->waitable.get(), 0);
    }
    child->waitableArmed = false;
    deliver(child->definition->name, Event::Tick);
    if (backend_.ending() || closing_ || runEnded()) return;
    // The tick's texts on screen first, then the next tick armed (arming either timer again
    // replaces what was armed).
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!armTimer(*child, child->schedule->next(wallClockNow()))) {
        // A clock that stops without a word would be wrong for good: the user is told.
        failUntrapped(std::make_exception_ptr(RuntimeError(
                          lastErrorStatus(), std::string(child->definition->name), "Timer")),
                      definition().name);
    }
}

void Win32Window::armedTimers(std::vector<ArmedTimer>& timers) const {
    if (closing_ || !hwnd_) return;
    for (const auto& child : children_) {
        if (child->waitableArmed) timers.push_back({child->waitable.get(), hwnd_, child->id});
    }
}

bool Win32Window::takesEvents() const {
    return !backend_.ending() && !closing_;
}

Child* Win32Window::childWithId(int id) {
    for (const auto& child : children_) {
        if (child->id == id) return child.get();
    }
    return nullptr;
}

Child* Win32Window::childOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (const auto& child : children_) {
        if (child->hwnd == hwnd) return child.get();
    }
    return nullptr;
}

COLORREF Win32Window::colourOf(const Colour& colour, int defaultIndex) {
    if (const auto* rgb = std::get_if<Rgb>(&colour)) return RGB(rgb->red, rgb->green, rgb->blue);
    if (const auto* system = std::get_if<SystemColour>(&colour)) return GetSysColor(system->index);
    return GetSysColor(defaultIndex);
}

HBRUSH Win32Window::brushOf(const Colour& colour, int defaultIndex) {
    if (const auto* rgb = std::get_if<Rgb>(&colour)) {
        const COLORREF value = RGB(rgb->red, rgb->green, rgb->blue);
        BrushHandle& brush = brushes_[value];
        if (!brush) brush.reset(CreateSolidBrush(value));
        if (brush) return brush.get();
    } else if (const auto* system = std::get_if<SystemColour>(&colour)) {
        // The system's own brushes follow colour scheme changes and are never deleted.
        if (const HBRUSH brush = GetSysColorBrush(system->index)) return brush;
    }
    return GetSysColorBrush(defaultIndex);
}

LRESULT Win32Window::paintLabel(HDC dc, const Child& child) {
    const Colour& background = child.definition->background;
    const COLORREF back = colourOf(background, kDefaultBackground);
    const Rgb text = readableTextColour(toRgb(GetSysColor(COLOR_WINDOWTEXT)), toRgb(back));
    SetTextColor(dc, RGB(text.red, text.green, text.blue));
    SetBkColor(dc, back);
    SetBkMode(dc, OPAQUE);
    return reinterpret_cast<LRESULT>(brushOf(background, kDefaultBackground));
}

void Win32Window::drawPicture(const DRAWITEMSTRUCT& item) {
    const Child* child = childOf(item.hwndItem);
    // Like a windowless image, the box shows the window's background around the picture.
    FillRect(item.hDC, &item.rcItem, brushOf(definition().background, kDefaultBackground));
    // At its own size in logical pixels from the top-left corner, cut off by the box: from the
    // rendering the DPI calls for, which at 96 and 192 dpi is drawn pixel for pixel.
    const int ownWidth =
        MulDiv(child->picture->width, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
    const int ownHeight =
        MulDiv(child->picture->height, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
    const bool twice = child->picture2x &&
                       renderingScale(dpi_ / static_cast<double>(USER_DEFAULT_SCREEN_DPI)) == 2;
    const Picture& picture = twice ? *child->picture2x : *child->picture;
    MemoryDc memory(CreateCompatibleDC(item.hDC));
    if (!memory) return;
    Selection selected(memory.get(), picture.bitmap.get());
    const int width = std::min<int>(ownWidth, item.rcItem.right - item.rcItem.left);
    const int height = std::min<int>(ownHeight, item.rcItem.bottom - item.rcItem.top);
    if (picture.width == ownWidth && picture.height == ownHeight) {
        BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, memory.get(), 0, 0,
               SRCCOPY);
    } else {
        // Any other DPI: the nearest rendering, smoothly resampled to the size.
        SetStretchBltMode(item.hDC, HALFTONE);
        SetBrushOrgEx(item.hDC, 0, 0, nullptr);
        StretchBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, memory.get(), 0, 0,
                   MulDiv(width, picture.width, ownWidth),
                   MulDiv(height, picture.height, ownHeight), SRCCOPY);
    }
}

LRESULT CALLBACK Win32Window::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Window* window = nullptr;
    if (message == WM_NCCREATE) {
        window =
            static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    } else {
        window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);

    LRESULT result = 0;
    ++window->busy_;
    // Handlers run inside dispatch(), which catches; anything else must not leave this frame.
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
        case kTimerDueMessage:
            handled = onTimer(message, static_cast<int>(wParam));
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
            return onNcDestroy(wParam, lParam);
        default:
            break;
    }
    return handled ? *handled : DefWindowProcW(hwnd_, message, wParam, lParam);
}

std::optional<LRESULT> Win32Window::onTimer(UINT message, int id) {
    const Child* child = childWithId(id);
    if (!child || !child->schedule) return std::nullopt;
    timerDue(id, message == kTimerDueMessage);
    return 0;
}

std::optional<LRESULT> Win32Window::onCommand(int id, int code, HWND control) {
    if (!control) {
        const int item = id - kFirstMenuId;
        if (code == 0 && item >= 0 && item < static_cast<int>(definition().menu.size())) {
            deliver(definition().menu[static_cast<std::size_t>(item)].name, Event::Click);
        }
        return 0;  // IDOK and IDCANCEL from dialog navigation too
    }
    const Child* child = childOf(control);
    if (!child) return std::nullopt;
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
        if (child && child->definition->kind == ControlKind::Label &&
            !std::holds_alternative<DefaultColour>(child->definition->background)) {
            return paintLabel(reinterpret_cast<HDC>(wParam), *child);
        }
        return std::nullopt;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const Child* child = childOf(item->hwndItem);
        if (!child || !child->picture) return std::nullopt;
        drawPicture(*item);
        return TRUE;
    }
    RECT client{};  // WM_ERASEBKGND
    GetClientRect(hwnd_, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client,
             brushOf(definition().background, kDefaultBackground));
    return 1;
}

std::optional<LRESULT> Win32Window::onActivate(WORD state, bool minimised) {
    // Keyboard focus goes back to the control that had it, or to the first tab stop.
    if (state == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        return std::nullopt;
    }
    if (minimised) return std::nullopt;
    HWND target = lastFocus_ && IsChild(hwnd_, lastFocus_) ? lastFocus_ : nullptr;
    if (!target) target = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (!target || !(GetWindowLongPtrW(target, GWL_STYLE) & WS_TABSTOP)) return std::nullopt;
    SetFocus(target);
    return 0;
}

std::optional<LRESULT> Win32Window::onDisplayChange(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DPICHANGED) {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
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
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    return std::nullopt;
}

void Win32Window::onDestroy() {
    // Closed through its frame or at the end of the run; no program code runs.
    closing_ = true;
    if (form_) form_->windowGone();
    form_ = nullptr;
    for (const auto& child : children_) {
        if (child->definition->kind != ControlKind::Timer) continue;
        KillTimer(hwnd_, child->id);
        if (child->waitable) CancelWaitableTimer(child->waitable.get());
        child->waitableArmed = false;
    }
    backend_.windowDestroyed(*this);
}

LRESULT Win32Window::onNcDestroy(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProcW(hwnd_, WM_NCDESTROY, wParam, lParam);
    for (const auto& child : children_) child->hwnd = nullptr;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    destroyed_ = true;
    return result;
}

}  // namespace platform::win32
