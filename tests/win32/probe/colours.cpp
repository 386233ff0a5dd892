#include "colours.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cases.h"
#include "colour_share.h"
#include "held_clock.h"
#include "injection.h"
#include "process.h"
#include "screen.h"
#include "tests/win32/schemes.h"

namespace probe {

namespace {

std::string rgbText(COLORREF colour) {
    return std::to_string(GetRValue(colour)) + " " + std::to_string(GetGValue(colour)) + " " +
           std::to_string(GetBValue(colour));
}

COLORREF colourOf(std::uint32_t bgra) {
    return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
}

// A label as the screen shows it, against the two colours it should be drawn in.
struct Look {
    int pixels = 0;
    int background = 0;  // exactly the background colour
    int text = 0;        // exactly the text colour
    // Neither, nor a blend of the two that smoothed glyph edges make: a colour of another
    // scheme.
    int strays = 0;
    COLORREF firstStray = 0;
};

Look lookOf(HWND label, COLORREF background, COLORREF text) {
    const Pixels shown = onScreen(label);
    const auto between = [](int value, int a, int b) {
        return value >= std::min(a, b) && value <= std::max(a, b);
    };
    Look look;
    for (const std::uint32_t pixel : shown.bgra) {
        const COLORREF colour = colourOf(pixel);
        ++look.pixels;
        if (colour == background) {
            ++look.background;
        } else if (colour == text) {
            ++look.text;
        } else if (!between(GetRValue(colour), GetRValue(background), GetRValue(text)) ||
                   !between(GetGValue(colour), GetGValue(background), GetGValue(text)) ||
                   !between(GetBValue(colour), GetBValue(background), GetBValue(text))) {
            if (look.strays++ == 0) look.firstStray = colour;
        }
    }
    return look;
}

// Mostly background, with text in its own colour, and nothing else.
bool drawnIn(const Look& look) {
    return look.pixels > 0 && look.background * 2 > look.pixels && look.text > 0 &&
           look.strays == 0;
}

std::string describe(const Look& look) {
    std::string text = std::to_string(look.pixels) + " pixels, " + std::to_string(look.background) +
                       " of the background, " + std::to_string(look.text) + " of the text, " +
                       std::to_string(look.strays) + " of neither";
    if (look.strays > 0) text += " (the first " + rgbText(look.firstStray) + ")";
    return text;
}

std::vector<HWND> labelsOf(HWND form2) {
    std::vector<HWND> labels;
    for (HWND control : controls(form2, L"Static")) {
        if (!textOf(control).empty()) labels.push_back(control);
    }
    return labels;
}

// Every label shows the background and text colours; waits for a paint under way.
void checkLabels(const std::vector<HWND>& labels, COLORREF background, COLORREF text,
                 const std::string& when, Checks& checks) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Look look;
        waitFor(
            [&] {
                look = lookOf(labels[i], background, text);
                return drawnIn(look);
            },
            3000);
        checks.expect("label " + std::to_string(i + 1) + " " + when, drawnIn(look),
                      "text " + rgbText(text) + " on " + rgbText(background), describe(look));
    }
}

struct Change {
    int index;
    COLORREF value;
};

// SetSysColors run inside clock.exe by colour_setter.dll, which lies beside menu_reader.dll.
bool setInside(const Clock& clock, const std::wstring& setter, const std::vector<Change>& changes) {
    const DWORD process = clock.info.dwProcessId;
    colourshare::Shared shared{};
    if (changes.size() > 8) return false;
    shared.count = static_cast<LONG>(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        shared.indices[i] = changes[i].index;
        shared.values[i] = changes[i].value;
    }
    return exchangeInside(clock, setter, colourshare::mappingName(process),
                          colourshare::doneName(process), &shared, sizeof shared, 10000) &&
           shared.set;
}

std::wstring besideReader(const std::wstring& readerDll, const wchar_t* name) {
    const std::size_t slash = readerDll.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring() : readerDll.substr(0, slash + 1)) + name;
}

}  // namespace

// The About window in the scheme the prefix is in, then after a change of colours while open.
// - On Windows a theme change sends WM_SYSCOLORCHANGE and repaints no window's controls.
// - Under Wine the change is made inside clock.exe (colour_setter.dll), and its SetSysColors
//   repaints every window: so About's drawing is held (WM_SETREDRAW) while the colours change,
//   and then it gets WM_SYSCOLORCHANGE, as after a theme change.
void coloursCase(const Setup& setup, Checks& checks) {
    const schemes::Scheme* scheme = schemes::current();
    checks.equal("CLOCK_COLOUR_SCHEME names a scheme of the tests", true, scheme != nullptr);
    if (!scheme) return;
    const std::string in = std::string(" in ") + scheme->name;
    checks.equal("system colour 9" + in, rgbText(scheme->captionText),
                 rgbText(GetSysColor(COLOR_CAPTIONTEXT)));
    checks.equal("system colour 8" + in, rgbText(scheme->windowText),
                 rgbText(GetSysColor(COLOR_WINDOWTEXT)));

    HeldClock held(setup.heldFile);
    Clock clock;
    const HWND form1 = start(setup.exe, 1, clock, held, checks);
    if (!form1) return;
    const HWND form2 = openAbout(clock, form1, checks);
    if (!form2) return;
    // Out of the way of other tests' windows, which open in the middle of the screen.
    SetWindowPos(form2, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    const std::vector<HWND> labels = labelsOf(form2);
    checks.equal("About labels", 2, static_cast<int>(labels.size()));
    checkLabels(labels, scheme->captionText, scheme->aboutText, "as shown" + in, checks);

    // Navy and yellow: of no scheme here, and yellow reads on navy, so it is kept.
    constexpr COLORREF kNavy = RGB(0, 0, 128);
    constexpr COLORREF kYellow = RGB(255, 255, 0);
    const std::wstring setter = besideReader(setup.readerDll, L"colour_setter.dll");
    SendMessageW(form2, WM_SETREDRAW, FALSE, 0);
    const bool changed =
        setInside(clock, setter, {{COLOR_CAPTIONTEXT, kNavy}, {COLOR_WINDOWTEXT, kYellow}});
    SendMessageW(form2, WM_SETREDRAW, TRUE, 0);
    checks.expect("colours 9 and 8 changed inside clock.exe", changed, "set", "not set");
    if (changed) {
        // Or the test could not tell a repaint of the labels from none.
        bool untouched = true;
        for (HWND label : labels) untouched = untouched && !GetUpdateRect(label, nullptr, FALSE);
        checks.equal("the change left the labels nothing to repaint", true, untouched);
        for (HWND window : {form1, form2}) SendMessageW(window, WM_SYSCOLORCHANGE, 0, 0);
        checkLabels(labels, kNavy, kYellow, "after WM_SYSCOLORCHANGE", checks);
    }
    // The prefix's own colours again, for the programs that start after this one.
    checks.expect("colours 9 and 8 set back inside clock.exe",
                  setInside(clock, setter,
                            {{COLOR_CAPTIONTEXT, scheme->captionText},
                             {COLOR_WINDOWTEXT, scheme->windowText}}),
                  "set", "not set");
    exitThroughMenu(clock, form1, checks);
}

}  // namespace probe
