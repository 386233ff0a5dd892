/*
 * Counts the name and description changes of a process's windows, and the WM_SETTEXT messages sent
 * to windows of the calling thread. The hook procedures add to maps at file scope; the classes own
 * the hooks and read those maps, so two objects of one class alive at once would share and clear
 * each other's counts. Accessibility events are delivered through the message loop: their counts
 * grow only while the thread that set the hook runs its messages. A measurement made once per
 * process tells heardOnWindows how much to add.
 */
#include "tests/win32/name_changes.h"

namespace win32test {

namespace {

// A hook's procedure has no data of its own.
std::map<std::pair<HWND, LONG>, int> namesHeard;
std::map<HWND, int> descriptionsHeard;
std::map<HWND, int> textsSet;
int ownOfTheStatic = 0;
HWND theStatic = nullptr;

void CALLBACK hearName(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                       DWORD) {
    if (child != CHILDID_SELF) return;
    if (event == EVENT_OBJECT_NAMECHANGE) {
        ++namesHeard[{hwnd, object}];
    } else if (object == OBJID_WINDOW || object == OBJID_CLIENT) {
        // The hook's range ends at the code right after the name change, so an event that is not
        // one is a description change.
        ++descriptionsHeard[hwnd];
    }
}

void CALLBACK hearOwn(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (hwnd == theStatic && object == OBJID_WINDOW && child == CHILDID_SELF) ++ownOfTheStatic;
}

LRESULT CALLBACK seeMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // lParam is read only under HC_ACTION. The message is counted before the window procedure gets
    // it, whatever that does with it.
    if (code == HC_ACTION && sent->message == WM_SETTEXT) ++textsSet[sent->hwnd];
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The events of this thread's own windows come as it runs its messages.
void runMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace

NameChangesHeard::NameChangesHeard(DWORD process)
    : hook_(SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                            hearName, process, 0, WINEVENT_OUTOFCONTEXT)) {
    clear();
}

NameChangesHeard::~NameChangesHeard() {
    if (hook_) UnhookWinEvent(hook_);
    clear();
}

int NameChangesHeard::of(HWND hwnd) const {
    int all = 0;
    for (const auto& [event, times] : namesHeard) {
        if (event.first == hwnd) all += times;
    }
    return all;
}

int NameChangesHeard::of(HWND hwnd, LONG object) const {
    const auto found = namesHeard.find({hwnd, object});
    return found == namesHeard.end() ? 0 : found->second;
}

int NameChangesHeard::descriptionsOf(HWND hwnd) const {
    const auto found = descriptionsHeard.find(hwnd);
    return found == descriptionsHeard.end() ? 0 : found->second;
}

void NameChangesHeard::clear() {
    namesHeard.clear();
    descriptionsHeard.clear();
}

TextsSet::TextsSet()
    : hook_(SetWindowsHookExW(WH_CALLWNDPROC, seeMessage, nullptr, GetCurrentThreadId())) {
    textsSet.clear();
}

TextsSet::~TextsSet() {
    if (hook_) UnhookWindowsHookEx(hook_);
    textsSet.clear();
}

int TextsSet::of(HWND hwnd) const {
    const auto found = textsSet.find(hwnd);
    return found == textsSet.end() ? 0 : found->second;
}

int systemNameChangesOfSetText() {
    static const int raised = [] {
        theStatic = CreateWindowExW(0, L"STATIC", L"before", WS_POPUP, 0, 0, 10, 10, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!theStatic) return -1;
        const HWINEVENTHOOK hook =
            SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, hearOwn,
                            GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        if (hook) {
            SetWindowTextW(theStatic, L"after");
            // The event waits for this thread's message loop, so it must be dispatched before the
            // hook goes, or the count would stay 0.
            runMessages();
            UnhookWinEvent(hook);
        }
        DestroyWindow(theStatic);
        theStatic = nullptr;
        return hook ? ownOfTheStatic : -1;
    }();
    return raised;
}

int heardOnWindows(int heard, int texts) {
    // With 1 heard and 3 texts set, a system that raises 0 gives 1 + 3 * 1 = 4; one that raises 1
    // adds nothing and gives 1.
    return heard + texts * (1 - systemNameChangesOfSetText());
}

}  // namespace win32test
