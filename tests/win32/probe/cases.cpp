#include "cases.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "colours.h"
#include "dpi.h"
#include "held_clock.h"
#include "injection.h"
#include "msaa.h"
#include "planted.h"
#include "platform/win32/text.h"
#include "process.h"
#include "resampled.h"
#include "screen.h"

namespace probe {

namespace {

using platform::win32::narrow;

const std::wstring kCredit = L"Программа часы создана Тальверином";
const std::wstring kShortCredit = L"Программа часы";
const std::wstring kVersion = L"Версия 1.1";
// The backend numbers the menu items in their order from 40001; the run cases read them.
constexpr UINT kExitCommand = 40001;
constexpr UINT kAboutCommand = 40002;

// The shown text boxes of the clock window, top to bottom: the date and the time.
std::vector<HWND> shownFields(HWND form1) {
    std::vector<HWND> shown;
    for (HWND edit : controls(form1, L"Edit")) {
        if (IsWindowVisible(edit)) shown.push_back(edit);
    }
    return shown;
}

}  // namespace

bool userStart(const std::wstring& exe, const std::wstring& folder, Clock& clock,
               std::string& why) {
    const bool started = startProcess(exe, folder, clock);
    why = "error " + std::to_string(GetLastError());
    return started;
}

HWND start(const std::wstring& exe, int second, Clock& clock, HeldClock& held, Checks& checks,
           const Starter& starter) {
    checks.expect("the held clock's file written", held.hold(second), "written",
                  "error " + std::to_string(GetLastError()));
    // As in an MSYS2 or Cygwin shell: the clock shows Windows' zone whatever TZ says.
    checks.expect("a TZ for the clock that disagrees with Windows' zone", tzDisagreesWithZone(),
                  "one", tzAgainstZone());
    std::string why;
    const bool started = starter(exe, held.folder(), clock, why);
    checks.expect("clock.exe starts", started, "a process", why);
    if (!started) return nullptr;
    const HWND form1 = waitForWindow(clock, L"Form1", checks);
    if (!form1) return nullptr;
    const std::vector<HWND> fields = shownFields(form1);
    if (fields.size() == 2) {
        waitFor([&] { return !textOf(fields[1]).empty() || !clock.running(); }, 30000);
        const SYSTEMTIME moment = localTime(held.moment());
        checks.equal("date field before the clock runs: the held day (dd.mm.yy)", dateText(moment),
                     textOf(fields[0]));
        checks.equal("time field before the clock runs: the held moment (hh:mm:ss)",
                     timeText(moment), textOf(fields[1]));
    }
    checks.expect("the held clock released", held.release(), "released",
                  "error " + std::to_string(GetLastError()));
    return form1;
}

namespace {

// Its date and time fields are checked by the start, against the held moment.
void checkClockWindow(HWND form1, const Menu& menu, UINT dpi, Checks& checks) {
    RECT client{};
    GetClientRect(form1, &client);
    const int edits = static_cast<int>(controls(form1, L"Edit").size());
    const int shown = static_cast<int>(shownFields(form1).size());
    checks.equal("client width in pixels at " + std::to_string(dpi) + " dpi",
                 MulDiv(2700, static_cast<int>(dpi), 1440), static_cast<int>(client.right));
    checks.equal("client height in pixels at " + std::to_string(dpi) + " dpi",
                 MulDiv(1800, static_cast<int>(dpi), 1440), static_cast<int>(client.bottom));
    checks.equal("edit controls shown", 2, shown);
    checks.equal("edit controls hidden", 1, edits - shown);
    checks.equal("menu items", std::wstring(L"Exit, About"), joined(menu.captions));
    const auto id = [&](const wchar_t* caption) {
        const auto found = menu.ids.find(caption);
        return found == menu.ids.end() ? std::string("none") : std::to_string(found->second);
    };
    checks.equal("menu command ids of Exit and About, which the cases post",
                 std::to_string(kExitCommand) + ", " + std::to_string(kAboutCommand),
                 id(L"Exit") + ", " + id(L"About"));
    checks.equal("clock window has its icons", true, menu.bigIcon && menu.smallIcon);
}

// Centred in the work area of its monitor, to the pixel: the part of the screen that the
// taskbar leaves, which the tests' display sets apart from the monitor.
void checkCentred(HWND form1, Checks& checks) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form1, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    checks.equal("the work area stands apart from the monitor (or centring tells nothing)", true,
                 !EqualRect(&work, &monitor.rcMonitor));
    RECT frame{};
    GetWindowRect(form1, &frame);
    // Left and right margins, top and bottom ones: equal, or one pixel apart for an odd rest.
    const LONG across = (frame.left - work.left) - (work.right - frame.right);
    const LONG down = (frame.top - work.top) - (work.bottom - frame.bottom);
    checks.expect("clock window centred in the work area, across", across >= -1 && across <= 1,
                  "margins at most 1 px apart", std::to_string(across) + " px");
    checks.expect("clock window centred in the work area, down", down >= -1 && down <= 1,
                  "margins at most 1 px apart", std::to_string(down) + " px");
}

// Label texts of the About window, top to bottom.
std::vector<std::wstring> labelsOf(HWND form2) {
    std::vector<std::wstring> texts;
    for (HWND label : controls(form2, L"Static")) {
        std::wstring text = textOf(label);
        if (!text.empty()) texts.push_back(std::move(text));
    }
    return texts;
}

void checkAboutWindow(HWND form2, const std::wstring& credit, UINT dpi, Checks& checks) {
    RECT client{};
    GetClientRect(form2, &client);
    checks.equal("About client width at " + std::to_string(dpi) + " dpi",
                 MulDiv(4440, static_cast<int>(dpi), 1440), static_cast<int>(client.right));
    checks.equal("About client height at " + std::to_string(dpi) + " dpi",
                 MulDiv(2310, static_cast<int>(dpi), 1440), static_cast<int>(client.bottom));
    checks.equal("About labels", credit + L", " + kVersion, joined(labelsOf(form2)));
    checks.equal("About window has no menu", true, GetMenu(form2) == nullptr);
    checks.equal("About window has no owner", true, GetWindow(form2, GW_OWNER) == nullptr);
}

// The picture's box: the About window's one Static control without a text.
HWND pictureBox(HWND form2) {
    for (HWND box : controls(form2, L"Static")) {
        if (textOf(box).empty()) return box;
    }
    return nullptr;
}

// The picture at its own size in logical pixels. At 96 and 192 dpi the screen shows, pixel for
// pixel, the rendering made for that density, decoded here as the clock decodes it (WIC); at
// any other, one resampled from the rendering it calls for.
void checkPicture(HWND form2, const std::wstring& pictureDir, UINT dpi, Checks& checks) {
    constexpr int kTolerance = 0;
    const std::string at = " at " + std::to_string(dpi) + " dpi";
    const HWND box = pictureBox(form2);
    const Pixels once = decodeFile(pictureDir + L"/about.jpg");
    checks.equal("a picture box in the About window", true, box != nullptr);
    checks.equal("about.jpg decoded", true, !once.bgra.empty());
    if (!box || once.bgra.empty()) return;
    RECT client{};
    GetClientRect(box, &client);
    checks.equal("picture width" + at,
                 MulDiv(once.width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
                 static_cast<int>(client.right));
    checks.equal("picture height" + at,
                 MulDiv(once.height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
                 static_cast<int>(client.bottom));

    const wchar_t* file = dpi == 96 ? L"about.jpg" : dpi == 192 ? L"about@2x.jpg" : nullptr;
    // Out of the way of other tests' windows, which open in the middle of the screen.
    SetWindowPos(form2, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    if (!file) {  // any other density resamples
        checkResampledPicture(box, pictureDir, dpi, checks);
        return;
    }
    const Pixels expected = dpi == 96 ? once : decodeFile(pictureDir + L"/" + file);
    checks.equal(narrow(file) + " decoded", true, !expected.bgra.empty());
    if (dpi == 192) {
        // Or the comparison could not tell a sharp picture from a blown-up one.
        const int blownUp = largestDifference(doubled(once), expected);
        checks.expect("the 1x picture doubled, against about@2x.jpg", blownUp > kTolerance,
                      "more than " + std::to_string(kTolerance) + " a channel apart",
                      std::to_string(blownUp));
    }
    const int difference = shownDifference(box, expected, kTolerance);
    checks.expect("picture on screen" + at + " against " + narrow(file) + ", largest difference",
                  difference <= kTolerance, "at most " + std::to_string(kTolerance) + " a channel",
                  std::to_string(difference));
}

HWND creditLabel(HWND form2) {
    for (HWND label : controls(form2, L"Static")) {
        if (textOf(label).starts_with(kShortCredit)) return label;
    }
    return nullptr;
}

}  // namespace

HWND openAbout(const Clock& clock, HWND form1, Checks& checks) {
    command(form1, kAboutCommand);
    return waitForWindow(clock, L"About", checks);
}

void exitThroughMenu(const Clock& clock, HWND form1, Checks& checks) {
    checks.equal("clock still running when Exit is sent", true, clock.running());
    command(form1, kExitCommand);
    checks.equal("exit status after Exit", 0L, clock.exitStatus(5000));
    checks.equal("windows left after Exit", 0,
                 static_cast<int>(topWindows(clock.info.dwProcessId, L"").size()));
}

namespace {

// Cases that end the clock themselves start it at second 01, the farthest from its mark.
constexpr int kStartSecond = 1;

void runAt(const Setup& setup, Checks& checks, std::optional<DWORD> dpi) {
    HeldClock held(setup.heldFile);
    Clock clock;  // ended before its held clock goes
    HWND form1 = nullptr;
    {
        std::optional<SystemDpi> scaled;
        if (dpi) scaled.emplace(*dpi);
        form1 = start(setup.exe, kStartSecond, clock, held, checks);
    }
    if (!form1) return;
    const Menu menu = menuOf(clock, form1, setup.readerDll, checks);
    const UINT expectedDpi = dpi.value_or(ownDpi());
    checks.equal("DPI of the clock window, read inside it", expectedDpi, menu.dpi);
    checkClockWindow(form1, menu, expectedDpi, checks);
    checkCentred(form1, checks);

    const HWND first = openAbout(clock, form1, checks);
    const HWND second = openAbout(clock, form1, checks);
    checks.equal("About windows after About twice", 1,
                 static_cast<int>(topWindows(clock.info.dwProcessId, L"About").size()));
    checks.equal("the second About shows the same window", true, first == second);
    if (first) checkAboutWindow(first, kCredit, expectedDpi, checks);
    if (first) checkPicture(first, setup.pictureDir, expectedDpi, checks);
    exitThroughMenu(clock, form1, checks);
}

void runCase(const Setup& setup, Checks& checks) {
    runAt(setup, checks, std::nullopt);
}
void scaledCase(const Setup& setup, Checks& checks) {
    runAt(setup, checks, 144);
}
void doubledCase(const Setup& setup, Checks& checks) {
    runAt(setup, checks, 192);
}

// Started at that second of a minute of its clock (0: the coming one) that way and left alone
// (looked at while it runs), it ends at the first mark a tick shows, in that mark's own second.
// The bound on the wait lets a clock that runs past its mark end at the next one, and fail on
// the time it ended at.
void selfEndFrom(const Setup& setup, Checks& checks, ULONGLONG minute, int secondAtStart,
                 const Starter& starter, const std::function<void(const Clock&)>& whileRunning) {
    HeldClock held(setup.heldFile);
    held.holdInMinute(minute);
    Clock clock;
    if (!start(setup.exe, secondAtStart, clock, held, checks, starter)) return;
    if (whileRunning) whileRunning(clock);
    const long status = clock.exitStatus(40000);
    checks.equal("exit status when left alone", 0L, status);
    if (status < 0) return;
    const ULONGLONG mark = held.moment() + (15 - secondAtStart % 15) * kSecond;
    const ULONGLONG ended = held.at(clock.exitTime());
    checks.expect("ends itself at the mark " + quoted(timeText(localTime(mark))) +
                      " of its clock, in that second",
                  ended >= mark && ended < mark + kSecond, preciseText(mark) + " to .999",
                  preciseText(ended));
    std::printf("     ended at %s of its clock\n", preciseText(ended).c_str());
}

}  // namespace

void selfEnd(const Setup& setup, Checks& checks, const Starter& starter,
             const std::function<void(const Clock&)>& whileRunning) {
    selfEndFrom(setup, checks, 0, 7, starter, whileRunning);
}

namespace {

// From second 07 to 15.
void selfEndCase(const Setup& setup, Checks& checks) {
    selfEnd(setup, checks, userStart, nullptr);
}

// Past 3000 (UTC), the last year the C runtime's local time knows: from 23:59:52 of its last day
// to the first mark of 3001. Before 1970 cannot be held under Wine: its own zone lookup
// (GetTimeZoneInformation and the rest) never returns while the process's clock reads a time
// before 1970.
void after3000Case(const Setup& setup, Checks& checks) {
    constexpr ULONGLONG kMinute = 60 * kSecond;
    selfEndFrom(setup, checks, (11644473600ULL + 32535216000ULL) * kSecond - kMinute, 52,
                userStart, nullptr);
}

// Runs a case's body once the clock is started and its About window open.
void withAbout(const Setup& setup, Checks& checks,
               const std::function<void(const Clock&, HWND form1, HWND form2)>& body) {
    HeldClock held(setup.heldFile);
    Clock clock;  // ended before its held clock goes
    const HWND form1 = start(setup.exe, kStartSecond, clock, held, checks);
    if (!form1) return;
    if (const HWND form2 = openAbout(clock, form1, checks)) body(clock, form1, form2);
}

void creditCase(const Setup& setup, Checks& checks) {
    withAbout(setup, checks, [&](const Clock& clock, HWND form1, HWND form2) {
        const HWND label = creditLabel(form2);
        checks.equal("a credit label", true, label != nullptr);
        if (!label) return;
        click(label);
        waitFor([&] { return textOf(label) == kShortCredit; }, 3000);
        checks.equal("credit after a click", kShortCredit, textOf(label));

        closeThroughFrame(form2);
        checks.equal("About window gone after closing it", true,
                     waitFor([&] { return !IsWindow(form2); }, 3000));
        const HWND again = openAbout(clock, form1, checks);
        checks.equal("About again builds a new window", true, again != nullptr && again != form2);
        if (again) {
            checks.equal("credit of the new About window", kCredit, textOf(creditLabel(again)));
        }
        exitThroughMenu(clock, form1, checks);
    });
}

void closeCase(const Setup& setup, Checks& checks) {
    withAbout(setup, checks, [&](const Clock& clock, HWND form1, HWND form2) {
        closeThroughFrame(form1);
        checks.equal("clock window gone after closing it", true,
                     waitFor([&] { return !IsWindow(form1); }, 3000));
        checks.equal("still running with the About window open", true, clock.running());
        const HWND label = creditLabel(form2);
        if (label) click(label);
        checks.equal("the About window still answers a click", true,
                     label && waitFor([&] { return textOf(label) == kShortCredit; }, 3000));
        closeThroughFrame(form2);
        checks.equal("exit status after the last window closed", 0L, clock.exitStatus(5000));
    });
}

// A copy of clock.exe in a folder with a DLL beside it, where a planted one would lie. Loaded
// by name, Windows would look there first; the clock has it look in System32 alone.
void dllSearchCase(const Setup& setup, Checks& checks) {
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW(L"dllsearch", MAX_PATH, full, nullptr);
    const std::wstring folder = full;
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\clock.exe";
    const std::wstring planted = folder + L"\\planted.dll";
    checks.expect("clock.exe copied", CopyFileW(setup.exe.c_str(), copy.c_str(), FALSE) != FALSE,
                  "copied", "error " + std::to_string(GetLastError()));
    checks.expect("a DLL beside it",
                  CopyFileW(setup.readerDll.c_str(), planted.c_str(), FALSE) != FALSE, "copied",
                  "error " + std::to_string(GetLastError()));
    // Beside this copy too, where probe.sh planted them beside the given one.
    plantStandIns(setup.exe, folder);
    HeldClock held(setup.heldFile);
    Clock clock;
    const HWND form1 = start(copy, kStartSecond, clock, held, checks);
    if (!form1) return;
    loadInto(clock, L"planted.dll");
    checks.equal("the DLL beside clock.exe loaded by its name alone", false,
                 hasModule(clock.info.dwProcessId, L"planted.dll"));
    loadInto(clock, planted);
    checks.equal("the same DLL loaded by its full path", true,
                 hasModule(clock.info.dwProcessId, L"planted.dll"));
    closeThroughFrame(form1);
    checks.equal("exit status after closing the clock window", 0L, clock.exitStatus(5000));
    checks.equal("stand-ins beside the copy loaded into it", std::wstring(),
                 loadedStandIns(folder));
}

void accessCase(const Setup& setup, Checks& checks) {
    HeldClock held(setup.heldFile);
    Clock clock;
    const HWND form1 = start(setup.exe, kStartSecond, clock, held, checks);
    if (!form1) return;
    std::vector<std::wstring> names;
    int invisible = 0;
    for (HWND edit : controls(form1, L"Edit")) {  // top to bottom
        const Accessible seen = accessibleOf(edit);
        checks.equal("an accessible object for each field", true, seen.found);
        if (!IsWindowVisible(edit)) {
            invisible += (seen.state & STATE_SYSTEM_INVISIBLE) != 0;
            continue;
        }
        names.push_back(seen.name);
    }
    checks.equal("the shown fields' names through MSAA, top to bottom", std::wstring(L"Date, Time"),
                 joined(names));
    checks.equal("the hidden field is invisible to MSAA", 1, invisible);

    const HWND form2 = openAbout(clock, form1, checks);
    if (form2) {
        std::vector<std::wstring> labels;
        std::wstring picture = L"<none>";
        for (HWND control : controls(form2, L"Static")) {
            const Accessible seen = accessibleOf(control);
            if (textOf(control).empty()) {
                picture = seen.description;
            } else {
                labels.push_back(seen.name);
            }
        }
        checks.equal("the picture's description through MSAA",
                     std::wstring(L"Ноутбук, глобус и мобильный телефон"), picture);
        checks.equal("the labels' names through MSAA", kCredit + L", " + kVersion, joined(labels));
    }
    closeThroughFrame(form1);
    if (form2) closeThroughFrame(form2);
    checks.equal("exit status after both windows closed", 0L, clock.exitStatus(5000));
}

}  // namespace

const std::map<std::wstring, Case>& cases() {
    static const std::map<std::wstring, Case> all{{L"run", runCase},
                                                  {L"scaled", scaledCase},
                                                  {L"doubled", doubledCase},
                                                  {L"selfend", selfEndCase},
                                                  {L"after3000", after3000Case},
                                                  {L"credit", creditCase},
                                                  {L"close", closeCase},
                                                  {L"dllsearch", dllSearchCase},
                                                  {L"access", accessCase},
                                                  {L"reader", readerCase},
                                                  {L"separator", separatorCase},
                                                  {L"colours", coloursCase}};
    static const std::map<std::wstring, Case> withTimerCases = [] {
        std::map<std::wstring, Case> merged = all;
        addTimerCases(merged);
        addDllCases(merged);
        addZoneCases(merged);
        return merged;
    }();
    return withTimerCases;
}

}  // namespace probe
