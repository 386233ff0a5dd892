// What a screen reader gets of the About window through MSAA, from another process as it reads
// it: the window a dialog, the picture a graphic named by what it shows, and each change of the
// credit line heard once, as Windows would let it be heard.
#include <windows.h>
// After windows.h, which they need.
#include <oleacc.h>

#include <cstdio>
#include <functional>
#include <string>

#include "cases.h"
#include "msaa.h"
#include "tests/win32/name_changes.h"

namespace probe {

namespace {

constexpr int kSecondAtStart = 1;  // the farthest from the clock's mark
const std::wstring kPictureText = L"Ноутбук, глобус и мобильный телефон";
const std::wstring kShortCredit = L"Программа часы";

// Runs this thread's messages, through which the hook hears the clock, until the condition holds.
bool hearUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    return waitFor(
        [&] {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            return condition();
        },
        timeoutMs);
}

void checkDialog(HWND form2, Checks& checks) {
    const Accessible about = accessibleOf(form2);
    checks.equal("the About window's role through MSAA", static_cast<long>(ROLE_SYSTEM_DIALOG),
                 about.role);
    checks.equal("the About window's name through MSAA", std::wstring(L"About"), about.name);
}

void checkPicture(HWND form2, Checks& checks) {
    HWND picture = nullptr;
    for (HWND control : controls(form2, L"Static")) {
        if (textOf(control).empty()) picture = control;
    }
    checks.equal("a picture box in the About window", true, picture != nullptr);
    if (!picture) return;
    const Accessible seen = accessibleOf(picture);
    checks.equal("the picture's role through MSAA", static_cast<long>(ROLE_SYSTEM_GRAPHIC),
                 seen.role);
    checks.equal("the picture's name through MSAA: its description", kPictureText, seen.name);
    checks.equal("the picture's description through MSAA", kPictureText, seen.description);
}

// The credit line's click changes its caption once; the About window's description, which holds
// it, is told after its name, and tells when all of the change has been heard.
void checkCreditHeardOnce(const Clock& clock, HWND form2, Checks& checks) {
    HWND credit = nullptr;
    for (HWND control : controls(form2, L"Static")) {
        if (textOf(control).starts_with(kShortCredit)) credit = control;
    }
    checks.equal("a credit label", true, credit != nullptr);
    if (!credit) return;
    const int system = win32test::systemNameChangesOfSetText();
    checks.expect("the system's own name changes of a text set, found", system == 0 || system == 1,
                  "0 (Wine) or 1 (Windows)", std::to_string(system));
    const win32test::NameChangesHeard heard(clock.info.dwProcessId);
    checks.equal("a hook on the clock's accessibility events", true, heard.hooked());
    if (!heard.hooked()) return;
    click(credit);
    const bool told = hearUntil(
        [&] { return textOf(credit) == kShortCredit && heard.descriptionsOf(form2) > 0; }, 3000);
    checks.equal("the credit shortened, and the About window's new description told", true, told);
    std::printf("     name changes of the credit heard: %d of its window, %d of its client area\n",
                heard.of(credit, OBJID_WINDOW), heard.of(credit, OBJID_CLIENT));
    checks.equal("name changes of the credit a screen reader hears on Windows, of every object id",
                 1, win32test::heardOnWindows(heard.of(credit), 1));
}

}  // namespace

void readerCase(const Setup& setup, Checks& checks) {
    HeldClock held(setup.heldFile);
    Clock clock;  // ended before its held clock goes
    const HWND form1 = start(setup.exe, kSecondAtStart, clock, held, checks);
    if (!form1) return;
    const HWND form2 = openAbout(clock, form1, checks);
    if (!form2) return;
    checkDialog(form2, checks);
    checkPicture(form2, checks);
    checkCreditHeardOnce(clock, form2, checks);
    closeThroughFrame(form1);
    closeThroughFrame(form2);
    checks.equal("exit status after both windows closed", 0L, clock.exitStatus(5000));
}

}  // namespace probe
