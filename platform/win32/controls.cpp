#include "platform/win32/controls.h"

#include <memory>
#include <string>

#include "platform/win32/accessible.h"
#include "platform/win32/resources.h"
#include "platform/win32/text.h"
#include "platform/win32/window.h"

namespace platform::win32 {

namespace {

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

}  // namespace

Win32TextBox::Win32TextBox(Win32Window& window, const Child& child)
    : TextBox(window, *child.definition), window_(window), child_(child) {}

Status Win32TextBox::ready(std::string_view, std::string_view) const {
    return child_.hwnd ? kOk : kDisconnected;
}

Status Win32TextBox::writeText(std::string_view text) {
    settingText_ = true;  // the EN_CHANGE this sends is ours: the layer delivers the event
    shown_.reset();
    const std::wstring wide = widen(text);
    const bool set = SetWindowTextW(child_.hwnd, wide.c_str()) != FALSE;
    const Status failure = set ? kOk : lastErrorStatus();
    settingText_ = false;
    if (set) shown_ = narrow(wide);  // what reading it back would give
    // Painted now rather than after the rest of the tick: the new time reaches the screen
    // before the work that follows it (the hidden box, the stop rule).
    if (set && IsWindowVisible(child_.hwnd)) UpdateWindow(child_.hwnd);
    window_.textWritten();
    return failure;
}

Status Win32TextBox::readText(std::string& text) const {
    if (shown_) {
        text = *shown_;
        return kOk;
    }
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
    shown_ = text;
    return kOk;
}

void Win32TextBox::changed() {
    shown_.reset();
    if (settingText_) return;
    window_.deliver(name(), Event::Change);
}

Win32Label::Win32Label(Win32Window& window, Child& child)
    : Label(window, *child.definition), window_(window), child_(child) {}

Status Win32Label::ready(std::string_view, std::string_view) const {
    return child_.hwnd ? kOk : kDisconnected;
}

Status Win32Label::readCaption(std::string& caption) const {
    caption = narrow(windowText(child_.hwnd));
    return kOk;
}

Status Win32Label::writeCaption(std::string_view caption) {
    if (!SetWindowTextW(child_.hwnd, widen(caption).c_str())) return lastErrorStatus();
    window_.textWritten();
    window_.applyFont(child_);  // a stand-in face is fitted to the new caption
    // The label's name is its caption. Windows tells its change itself: setting a window's text
    // raises EVENT_OBJECT_NAMECHANGE (OBJID_WINDOW) for it, so one of ours would be heard twice.
    // A dialog's description holds the caption too, which nothing else tells.
    if (window_.definition().role == WindowRole::Dialog) {
        NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, window_.hwnd(), OBJID_CLIENT, CHILDID_SELF);
    }
    return kOk;
}

Status createControl(Child& child, HWND parent, HINSTANCE instance, bool clickable,
                     ComApartment& com) {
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
            // WIC decodes it, through COM.
            if (const Status entered = com.enter(); entered.failed()) return entered;
            if (const Status loaded = loadPictures(instance, control.picture, child);
                loaded.failed()) {
                return loaded;
            }
            style = SS_OWNERDRAW;
            break;
        case ControlKind::Timer:
            return kUnexpected;  // a TickTimer, not a control
    }
    child.hwnd =
        CreateWindowExW(exStyle, windowClass, widen(control.text).c_str(),
                        WS_CHILD | (control.visible ? WS_VISIBLE : 0) | style, 0, 0, 0, 0, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(child.id)), instance, nullptr);
    if (!child.hwnd) return lastErrorStatus();
    describeControl(child.hwnd, control, clickable, com);
    return kOk;
}

}  // namespace platform::win32
