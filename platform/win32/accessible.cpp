// The standard accessible object of a control or window, as the system makes it, with the name,
// description, role and default action that the definitions give in place of the system's.
#include "platform/win32/accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/win32/system_dlls.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

// Not IID_IAccessible: mingw-w64's import library has it as oleacc.dll's exported data, which a
// reference without dllimport takes the import thunk's address for.
constexpr IID kIAccessible = __uuidof(IAccessible);

struct Description {
    std::wstring name;
    std::wstring text;                          // the description, if it is fixed
    std::function<std::wstring()> description;  // or as it is now; neither: the system's
    long role = 0;                              // 0: the system's
    bool clickable = false;                     // its default action is the mouse's click
};

// What a window's objects share with it: a client may hold one long after the window is gone
// (screen readers do), so each call first asks whether the window is still there.
struct Connection {
    Description description;
    ComApartment* com;      // the backend's, which outlives the window
    bool connected = true;  // until WM_NCDESTROY
};

const wchar_t kClickAction[] = L"Click";

bool isSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

HRESULT answer(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = oleaut32::sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Everything goes to the standard object except the name and description of the control
// itself. Only IAccessible and what it derives from, and IOleWindow, are offered: anything
// else of the standard object's would lose this object's identity.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): only its own Release ends it
class DescribedAccessible final : public IAccessible, public IOleWindow {
  public:
    DescribedAccessible(IAccessible* standard, HWND hwnd, std::shared_ptr<const Connection> window)
        : standard_(standard), hwnd_(hwnd), window_(std::move(window)) {
        standard_->AddRef();
    }
    DescribedAccessible(const DescribedAccessible&) = delete;
    DescribedAccessible& operator=(const DescribedAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (!out) return E_POINTER;
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == kIAccessible) {
            *out = static_cast<IAccessible*>(this);
        } else if (id == __uuidof(IOleWindow)) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
        return connected([&] {
            if (!out) return E_POINTER;
            *out = hwnd_;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override {
        return connected([] { return E_NOTIMPL; });
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return connected([&] { return standard_->GetTypeInfoCount(count); });
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return connected([&] { return standard_->GetTypeInfo(index, locale, info); });
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return connected([&] { return standard_->GetIDsOfNames(id, names, count, locale, ids); });
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argument) override {
        return connected([&] {
            return standard_->Invoke(member, id, locale, flags, parameters, result, exception,
                                     argument);
        });
    }

    // IAccessible: the answers of our own
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return connected([&] {
            if (isSelf(child) && !description().name.empty()) {
                return answer(description().name, name);
            }
            return standard_->get_accName(child, name);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return connected([&] {
            if (isSelf(child) && description().description) {
                return answer(description().description(), text);
            }
            if (isSelf(child) && !description().text.empty()) {
                return answer(description().text, text);
            }
            return standard_->get_accDescription(child, text);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return connected([&] {
            if (!isSelf(child) || description().role == 0) {
                return standard_->get_accRole(child, role);
            }
            if (!role) return E_POINTER;
            role->vt = VT_I4;
            role->lVal = description().role;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return connected([&] {
            if (isSelf(child) && description().clickable) return answer(kClickAction, action);
            return standard_->get_accDefaultAction(child, action);
        });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return connected([&] {
            if (!isSelf(child) || !description().clickable) {
                return standard_->accDoDefaultAction(child);
            }
            // The click the mouse makes, posted as the control does: the handler runs from the
            // event loop, not inside the screen reader's call, which returns at once.
            const HWND parent = GetParent(hwnd_);
            if (!parent ||
                !PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd_), STN_CLICKED),
                              reinterpret_cast<LPARAM>(hwnd_))) {
                return E_FAIL;
            }
            return S_OK;
        });
    }

    // IAccessible: the standard object's
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return connected([&] { return standard_->get_accParent(parent); });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return connected([&] { return standard_->get_accChildCount(count); });
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return connected([&] { return standard_->get_accChild(child, out); });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return connected([&] { return standard_->get_accValue(child, value); });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return connected([&] { return standard_->get_accState(child, state); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return connected([&] { return standard_->get_accHelp(child, help); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return connected([&] { return standard_->get_accHelpTopic(file, child, topic); });
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return connected([&] { return standard_->get_accKeyboardShortcut(child, shortcut); });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        return connected([&] { return standard_->get_accFocus(focus); });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return connected([&] { return standard_->get_accSelection(selection); });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return connected([&] { return standard_->accSelect(flags, child); });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return connected([&] { return standard_->accLocation(left, top, width, height, child); });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return connected([&] { return standard_->accNavigate(direction, start, end); });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return connected([&] { return standard_->accHitTest(left, top, child); });
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return connected([&] { return standard_->put_accName(child, name); });
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return connected([&] { return standard_->put_accValue(child, value); });
    }

  private:
    ~DescribedAccessible() { standard_->Release(); }

    // The window's own answer, or what the standard objects answer once their window is gone:
    // nothing of the window is touched then, neither the standard object nor the description.
    template <class Call>
    HRESULT connected(Call&& call) const {
        return window_->connected ? call() : RPC_E_DISCONNECTED;
    }
    const Description& description() const { return window_->description; }

    IAccessible* standard_;
    HWND hwnd_;
    std::shared_ptr<const Connection> window_;
    LONG references_ = 1;
};

// The windows answered for, each with the procedure it had before. Kept here rather than in a
// window property (as SetWindowSubclass keeps its own): every message to the window would read
// that property, and under Wine each read is a round trip to the wine server, three of them a
// message, in the middle of setting and painting the time. All the windows are the UI thread's.
struct Described {
    WNDPROC previous;
    std::shared_ptr<Connection> window;
};
std::unordered_map<HWND, Described>& described() {
    static std::unordered_map<HWND, Described> windows;
    return windows;
}

LRESULT CALLBACK describedProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto found = described().find(hwnd);
    if (found == described().end()) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Copies: what runs below may send this window messages of its own.
    const WNDPROC previous = found->second.previous;
    const std::shared_ptr<Connection> window = found->second.window;
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT &&
        !window->com->enter().failed()) {
        IAccessible* standard = nullptr;
        if (SUCCEEDED(oleacc::createStdAccessibleObject(hwnd, OBJID_CLIENT, kIAccessible,
                                                        reinterpret_cast<void**>(&standard)))) {
            auto* object = new DescribedAccessible(standard, hwnd, window);
            standard->Release();
            const LRESULT result = oleacc::lresultFromObject(kIAccessible, wParam,
                                                             static_cast<IAccessible*>(object));
            object->Release();
            return result;
        }
    } else if (message == WM_NCDESTROY) {
        // The objects handed out stay, with the window's description let go: it may point
        // into what is being destroyed.
        window->connected = false;
        window->description.description = nullptr;
        // Put back only where nothing has subclassed the window over this procedure since.
        if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(describedProcedure))
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        described().erase(hwnd);
    }
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

void subclass(HWND hwnd, Description description, ComApartment& com) {
    auto window = std::make_shared<Connection>(Connection{std::move(description), &com, true});
    auto& entry = described()[hwnd];
    entry.window = std::move(window);
    SetLastError(ERROR_SUCCESS);
    const LONG_PTR previous =
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(describedProcedure));
    if (previous == 0 && GetLastError() != ERROR_SUCCESS) {
        described().erase(hwnd);
        return;
    }
    entry.previous = reinterpret_cast<WNDPROC>(previous);
}

}  // namespace

void describeControl(HWND control, const ControlDef& definition, bool clickable,
                     ComApartment& com) {
    const bool label = definition.kind == ControlKind::Label;
    const bool picture = definition.kind == ControlKind::Image;
    if (definition.accessibleName.empty() && definition.accessibleDescription.empty() && !label &&
        !picture) {
        return;
    }
    // A picture without a name of its own is named by its description: a screen reader says a
    // graphic's name, and says nothing of an unnamed one.
    const std::string_view name = picture && definition.accessibleName.empty()
                                      ? definition.accessibleDescription
                                      : definition.accessibleName;
    // A label is static text, which Wine's standard object does not say of a static control;
    // a picture is a graphic, which the standard object of an owner-drawn static does not say.
    const long role = label ? ROLE_SYSTEM_STATICTEXT : picture ? ROLE_SYSTEM_GRAPHIC : 0;
    subclass(control,
             Description{widen(name), widen(definition.accessibleDescription), {}, role, clickable},
             com);
}

void describeDialog(HWND window, ComApartment& com, std::function<std::wstring()> description) {
    subclass(window, Description{{}, {}, std::move(description), ROLE_SYSTEM_DIALOG, false}, com);
}

}  // namespace platform::win32
