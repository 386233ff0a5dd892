// The Windows backend in-process: real windows and controls, built from the real definitions
// and from small ones of the tests' own.
#include "platform/win32/backend.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "about/about_window.h"
#include "clock/clock_window.h"
#include "platform/faces.h"
#include "platform/win32/dpi.h"
#include "platform/win32/fonts.h"
#include "platform/win32/picture.h"
#include "platform/win32/text.h"
#include "resources/resource.h"
#include "tests/program_state.h"
#include "tests/win32/name_changes.h"
#include "tests/win32/schemes.h"
#include "tests/win32/session.h"

namespace {

using namespace platform;
using namespace platform::win32;

using win32test::pump;

// GetClientRect gives a rectangle whose left and top are 0, so right and bottom are the width and
// height in pixels.
SIZE clientSize(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return SIZE{client.right, client.bottom};
}

// Each test runs against a live session and its backend. The members depend on one another in the
// order SetUp fills them: the backend belongs to the session, and the program state and the forms
// rest on the backend. A test may empty them early, in TearDown's order, to look at what the
// backend leaves behind.
class Win32Test : public ::testing::Test {
  protected:
    void SetUp() override {
        // The session comes first because the backend is taken from it, and the backend is
        // installed before the program state is built.
        session_.emplace();
        backend_ = &session_->backend();
        installBackend(backend_);
        program_.emplace();
    }
    void TearDown() override {
        // Forms go while the backend that made them still exists. Clearing an empty vector or
        // resetting an empty optional does nothing, so this also runs well after a test that has
        // already torn everything down itself.
        forms_.clear();
        program_.reset();  // before the backend its forms were made by
        session_.reset();
        installBackend(nullptr);
    }

    // Makes a form from the definition, keeps it in forms_ and shows it. The reference returned is
    // good only while the native window lives: once that is closed, the form's window() is null
    // and a later show() builds another, to be fetched again through form().
    Win32Window& show(const WindowDef& definition) {
        forms_.push_back(backend_->createForm(definition));
        EXPECT_NO_THROW(forms_.back()->show());
        Win32Window* window = static_cast<Win32Form&>(*forms_.back()).window();
        // EXPECT_NO_THROW notes a failed show but carries on, so the null window is caught here;
        // the throw ends the test instead of letting it dereference null.
        if (!window) throw std::logic_error("window not built");
        return *window;
    }
    // Forms are counted in the order they were added: after the clock and then About, form(0) is
    // the clock and form(1) is About. An index past the end throws.
    Win32Form& form(std::size_t index) { return static_cast<Win32Form&>(*forms_.at(index)); }

    std::optional<win32test::Session> session_;
    // Borrowed from session_, and not to be used once that is reset.
    Win32Backend* backend_ = nullptr;
    std::optional<ProgramState> program_;
    std::vector<std::unique_ptr<Form>> forms_;
};

TEST(Utf16, RoundTripsWhatTheLayerHolds) {
    // The texts cover the empty string and UTF-8 sequences of one, two, three and four bytes. The
    // literal with digits after its bytes is written in two parts, as a hex escape would otherwise
    // take the following digits as its own.
    for (const std::string text : {"", "Form1", "Программа часы создана Тальверином", "Версия 1.1",
                                   "12\xE6\x99\x82"
                                   "07",
                                   "\xF0\x9F\x95\x92"}) {
        EXPECT_EQ(narrow(widen(text)), text);
    }
    EXPECT_EQ(widen("Версия"), L"Версия");
    EXPECT_EQ(widen("\xF0\x9F\x95\x92").size(), 2u);  // a surrogate pair
}

TEST(Picture, DecodesTheAboutJpegTo32BitPixels) {
    // A plain test has no session behind it, so it enters COM itself before decoding and leaves it
    // at the end.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    Picture picture;
    EXPECT_EQ(loadPicture(GetModuleHandleW(nullptr), IDR_ABOUTPICTURE, picture), kOk);
    EXPECT_EQ(picture.width, 60);
    EXPECT_EQ(picture.height, 70);
    BITMAP bitmap{};
    ASSERT_NE(GetObjectW(picture.bitmap.get(), sizeof bitmap, &bitmap), 0);
    // The comparison in pixelsUnlike reads each pixel as one 32-bit value, so the decoded bitmap
    // must have that depth whatever the JPEG holds.
    EXPECT_EQ(bitmap.bmBitsPixel, 32);
    Picture twice;
    EXPECT_EQ(loadPicture(GetModuleHandleW(nullptr), IDR_ABOUTPICTURE_2X, twice), kOk);
    // The second resource is the same picture at exactly twice the size, 60 by 70 becoming 120 by
    // 140.
    EXPECT_EQ(twice.width, 120);
    EXPECT_EQ(twice.height, 140);
    Picture none;
    // A missing resource and bytes that hold no image are both answered with a failed status, not
    // with an exception.
    EXPECT_TRUE(loadPicture(GetModuleHandleW(nullptr), 999, none).failed());
    const char notAnImage[] = "not an image";
    EXPECT_TRUE(decodePicture(notAnImage, sizeof notAnImage, none).failed());
    CoUninitialize();
}

TEST_F(Win32Test, ClockWindowIsBuiltFromItsDefinition) {
    Win32Window& window = show(clockwindow::form1());
    const HWND hwnd = window.hwnd();
    EXPECT_EQ(windowText(hwnd), L"Form1");
    // WS_OVERLAPPEDWINDOW is several flags together, so the masked value is compared with the
    // whole set; a test against zero would pass with just one of them.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);

    const HMENU menu = GetMenu(hwnd);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    const std::array<std::wstring, 2> captions{L"Exit", L"About"};
    for (int i = 0; i < 2; ++i) {
        wchar_t caption[16] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), caption, 16, MF_BYPOSITION);
        EXPECT_EQ(caption, captions[static_cast<std::size_t>(i)]);
        // Both entries are commands on the menu bar itself, with nothing that drops down.
        EXPECT_EQ(GetSubMenu(menu, i), nullptr);
    }

    // Text boxes: position and size from twips, single-line, scrolling, tab stops, bordered.
    for (const std::string_view name :
         {clockwindow::kTimeBox, clockwindow::kDateBox, clockwindow::kHiddenBox}) {
        const HWND box = window.control(name);
        ASSERT_NE(box, nullptr) << name;
        const LONG_PTR style = GetWindowLongPtrW(box, GWL_STYLE);
        // Both flags must be there, hence the comparison with the pair. The hidden box has
        // WS_TABSTOP too, so it is being invisible that keeps it out of the tab order checked
        // below.
        EXPECT_EQ(style & (ES_AUTOHSCROLL | WS_TABSTOP), ES_AUTOHSCROLL | WS_TABSTOP) << name;
        EXPECT_EQ(style & ES_MULTILINE, 0) << name;
        EXPECT_NE(GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << name;
    }
    EXPECT_TRUE(IsWindowVisible(window.control(clockwindow::kTimeBox)));
    EXPECT_FALSE(IsWindowVisible(window.control(clockwindow::kHiddenBox)));

    // Tab order by tab index; the hidden box takes no part.
    const HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    EXPECT_EQ(first, window.control(clockwindow::kTimeBox));
    EXPECT_EQ(GetNextDlgTabItem(hwnd, first, FALSE), window.control(clockwindow::kDateBox));
    // From the date box the search wraps round to the time box, which shows that there are just
    // these two stops.
    EXPECT_EQ(GetNextDlgTabItem(hwnd, window.control(clockwindow::kDateBox), FALSE), first);
}

TEST_F(Win32Test, ClockWindowIsCentredOnThePrimaryWorkArea) {
    const HWND hwnd = show(clockwindow::form1()).hwnd();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The primary monitor is the one that holds the point 0,0; its work area leaves out the
    // taskbar.
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    const RECT& work = monitor.rcWork;
    // The left and right margins may differ by one pixel, when the space left over is odd: 601
    // spare pixels split into 300 and 301. The same goes for top and bottom.
    EXPECT_LE(std::abs((outer.left - work.left) - (work.right - outer.right)), 1);
    EXPECT_LE(std::abs((outer.top - work.top) - (work.bottom - outer.bottom)), 1);
}

// A window of the tests' own: one text box whose change handler notes what it reads.
std::vector<std::string> changes;
// Kept outside the handlers, which are plain functions with no state of their own. The test sets
// it to kOk first, so another value afterwards can only come from the handler's catch.
Status setStatus = kOk;

// Reads the box from inside the handler, so the list holds the text as it stood at each change,
// repeats included.
void noteChange(Window& window) {
    std::string text;
    window.textBox("Box").getText(text);
    changes.push_back(text);
}

// Destroys the window its own handler is running for and then uses the window object again. That
// object therefore has to outlive the handler, although its native window is gone, and the call
// has to end in a RuntimeError that carries the status.
void closeOwnWindowThenSet(Window& window) {
    DestroyWindow(static_cast<Win32Window&>(window).hwnd());
    try {
        window.textBox("Box").setText("after");
    } catch (const RuntimeError& error) {
        setStatus = error.status();  // trapped here, to be looked at
    }
}

// Sizes are in twips, 1440 to the inch. At 96 dpi, 120 twips are 8 pixels, 1500 are 100 and 375
// are 25.
constexpr std::array<ControlDef, 2> boxControls{{
    {.name = "Box", .kind = ControlKind::TextBox, .twips = {120, 120, 1500, 375}, .tabIndex = 0},
    {.name = "Note", .kind = ControlKind::Label, .twips = {120, 600, 1500, 375}, .text = "note"},
}};
// The box reports its changes, and a click on the label runs the handler that destroys the window.
constexpr std::array<Binding, 2> boxBindings{{
    {"Box", Event::Change, noteChange},
    {"Note", Event::Click, closeOwnWindowThenSet},
}};
const WindowDef boxWindow{.name = "Boxes",
                          .caption = "Boxes",
                          .clientWidth = 2000,
                          .clientHeight = 1200,
                          .controls = boxControls,
                          .bindings = boxBindings};

TEST_F(Win32Test, SetTextDeliversTheChangeOnceAndTheUsersTypingDeliversItToo) {
    // The list is shared by the tests of this file, so each one that reads it empties it first.
    changes.clear();
    Win32Window& window = show(boxWindow);
    EXPECT_NO_THROW(window.textBox("Box").setText("12:00:00"));
    // Lets anything still queued arrive before the count, so that a second delivery of the same
    // change would show up as an extra entry.
    pump();
    EXPECT_EQ(changes, std::vector<std::string>{"12:00:00"});

    const HWND box = window.control("Box");
    // The text has 8 characters, so a selection from 8 to 8 puts the caret at its end and the
    // typed letter is appended.
    SendMessageW(box, EM_SETSEL, 8, 8);
    SendMessageW(box, WM_CHAR, L'Ж', 0);
    pump();
    EXPECT_EQ(changes, (std::vector<std::string>{"12:00:00", "12:00:00Ж"}));
    std::string text;
    EXPECT_NO_THROW(window.textBox("Box").getText(text));
    EXPECT_EQ(text, "12:00:00Ж");
    EXPECT_NO_THROW(window.textBox("Box").setText(""));
    EXPECT_NO_THROW(window.textBox("Box").getText(text));
    EXPECT_EQ(text, "");
    // A name no control has and a name of the wrong kind are refused alike, with an exception and
    // not a null result: "Box" exists, but as a text box it cannot be had as a label.
    EXPECT_THROW(window.textBox("Nothing"), RuntimeError);
    EXPECT_THROW(window.label("Box"), RuntimeError);
}

TEST_F(Win32Test, TheSameTextAgainLeavesTheBoxUntouchedAndStillDeliversTheChange) {
    changes.clear();
    Win32Window& window = show(boxWindow);
    ASSERT_NO_THROW(window.textBox("Box").setText("12:00:00"));
    const HWND box = window.control("Box");
    pump();
    // The selection serves as a marker: replacing the text, even with an equal one, would lose it.
    SendMessageW(box, EM_SETSEL, 3, 5);
    // Paints whatever is outstanding now, so that an update region found after the next call could
    // only come from that call.
    UpdateWindow(box);
    EXPECT_NO_THROW(window.textBox("Box").setText("12:00:00"));
    RECT dirty{};
    EXPECT_FALSE(GetUpdateRect(box, &dirty, FALSE));  // nothing to repaint
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 5u);
    pump();
    // Two entries for two calls: the second call left the control alone, yet its handler ran as it
    // did for the first.
    EXPECT_EQ(changes, (std::vector<std::string>{"12:00:00", "12:00:00"}));

    EXPECT_NO_THROW(window.textBox("Box").setText("12:00:01"));
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, end);  // a new text: the selection goes
    // Read with no pump in between: the handler has already run by the time setText returns.
    EXPECT_EQ(changes.back(), "12:00:01");
}

TEST_F(Win32Test, AControlOfAWindowGoneUnderItsHandlerReportsDisconnected) {
    setStatus = kOk;
    Win32Window& window = show(boxWindow);
    const HWND note = window.control("Note");
    // Posted, not sent, so the click is taken from the queue inside pump() and the window is
    // destroyed while the loop is dispatching to it.
    PostMessageW(note, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(note, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(pump(), std::optional<int>(0));  // its last window went
    EXPECT_EQ(setStatus, kDisconnected);
    // The form itself is still in forms_ and has only let go of its window, which the backend no
    // longer counts either.
    EXPECT_EQ(form(0).window(), nullptr);
    EXPECT_EQ(backend_->openWindows(), 0u);
}

TEST_F(Win32Test, AboutWindowLabelsWrapOnColour9WithReadableText) {
    Win32Window& window = show(about::form2());
    const HWND hwnd = window.hwnd();
    EXPECT_EQ(GetMenu(hwnd), nullptr);
    // An owned window is destroyed along with its owner. About has none, so it can stay open when
    // the clock is closed.
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);
    const HWND credit = window.control(about::kCreditLabel);
    EXPECT_EQ(windowText(credit), L"Программа часы создана Тальверином");
    EXPECT_EQ(windowText(window.control(about::kVersionLabel)), L"Версия 1.1");
    EXPECT_NE(GetWindowLongPtrW(credit, GWL_STYLE) & SS_NOTIFY, 0);
    // SS_LEFT is zero, so no single bit shows it; the whole type field has to be compared.
    EXPECT_EQ(GetWindowLongPtrW(credit, GWL_STYLE) & SS_TYPEMASK, SS_LEFT);  // wraps

    // A memory device context takes the place of the one the label would paint with. The window
    // sets the text and background colours on it and answers with the brush, so all three can be
    // read without painting.
    const HDC dc = CreateCompatibleDC(nullptr);
    const auto brush = SendMessageW(hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                    reinterpret_cast<LPARAM>(credit));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_CAPTIONTEXT));
    // The colours of the prefix's scheme, as written out for it.
    const schemes::Scheme* scheme = schemes::current();
    ASSERT_NE(scheme, nullptr) << "CLOCK_COLOUR_SCHEME names no scheme of the tests";
    // The system's colours are checked against the scheme first, so that a wrongly set up
    // environment is told apart from a window that picks the wrong colour.
    EXPECT_EQ(GetSysColor(COLOR_CAPTIONTEXT), scheme->captionText) << scheme->name;
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), scheme->windowText) << scheme->name;
    EXPECT_EQ(GetBkColor(dc), scheme->captionText) << scheme->name;
    // The label's text colour has an entry of its own in the scheme, apart from the window text
    // colour checked above.
    EXPECT_EQ(GetTextColor(dc), scheme->aboutText) << scheme->name;
    DeleteDC(dc);
}

TEST_F(Win32Test, CreditFontHasEveryGlyphAndTheCaptionFitsItsBox) {
    Win32Window& window = show(about::form2());
    for (const char* name : {"Label1", "Label2"}) {
        const HWND label = window.control(name);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
        // WM_GETFONT answers null for a control that was given no font, so this also shows that
        // the label does not fall back on the system font.
        ASSERT_NE(font, nullptr) << name;
        LOGFONTW logical{};
        GetObjectW(font, sizeof logical, &logical);
        EXPECT_EQ(logical.lfCharSet, RUSSIAN_CHARSET) << name;
        EXPECT_EQ(logical.lfWeight, FW_NORMAL) << name;
        // Which face is used depends on what is installed, so any of the candidates will do. In a
        // set, a face listed twice counts once, and the count below is 0 or 1.
        std::set<std::wstring> faces{L"Mistral", guiFace(window.dpi())};
        for (const std::string_view face : fallbackFaces()) faces.insert(widen(face));
        EXPECT_EQ(faces.count(logical.lfFaceName), 1u)
            << name << ": " << narrow(logical.lfFaceName);

        const HDC dc = GetDC(label);
        const HGDIOBJ previous = SelectObject(dc, font);
        const std::wstring caption = windowText(label);
        std::vector<WORD> glyphs(caption.size());
        // With this flag a character the font lacks is marked 0xFFFF; without it, the font's
        // default glyph would come back and the gap would go unseen.
        GetGlyphIndicesW(dc, caption.c_str(), static_cast<int>(caption.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_NE(glyphs[i], 0xFFFF) << name << ": no glyph for character " << i;
        }
        const SIZE box = clientSize(label);
        // Only the width is given. DT_CALCRECT draws nothing and moves the bottom down to the
        // height of the wrapped text, which is then held against the label's height.
        RECT needed{0, 0, box.cx, 0};
        DrawTextW(dc, caption.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        EXPECT_LE(needed.bottom, box.cy) << name << " is cut off";
        // The label's font must not stay selected in a device context that is being given back.
        SelectObject(dc, previous);
        ReleaseDC(label, dc);
    }
}

// An image control drawn into a surface of that size, its pixels row by row.
std::vector<std::uint32_t> drawnPixels(HWND image, int width, int height) {
    BITMAPINFO info{};
    // The negative height stores the rows from the top down, so the first value is the top-left
    // pixel. At 32 bits a pixel the rows have no padding, and pixel x of row y is at y * width +
    // x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP surface = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, surface);
    // This resizes the control itself, without moving it, and the new size stays after the call.
    SetWindowPos(image, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(image, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // GDI may hold drawing calls back in a batch; the surface's memory is to be read only once
    // they are flushed.
    GdiFlush();
    const auto* drawn = static_cast<const std::uint32_t*>(bits);
    // The pixels are copied out here because their memory goes with the surface below.
    std::vector<std::uint32_t> pixels(drawn, drawn + static_cast<std::size_t>(width) * height);
    // A bitmap cannot be deleted while it is selected, so the earlier one goes back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(surface);
    return pixels;
}

// How many pixels of the picture, at its own size from the top-left corner, were drawn otherwise.
int pixelsUnlike(const Picture& expected, const std::vector<std::uint32_t>& drawn, int width) {
    BITMAP source{};
    // The address of the pixels is filled in only for a DIB section, so the picture's bitmap has
    // to be one.
    GetObjectW(expected.bitmap.get(), sizeof source, &source);
    const auto* original = static_cast<const std::uint32_t*>(source.bmBits);
    int differing = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            // Each side is indexed by its own row length: for x 5 and y 2, that is 205 in a
            // drawing 100 wide and 125 in a picture 60 wide. The top byte is masked off, as it
            // holds no colour. The drawing must be at least as large as the picture.
            differing += (drawn[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF) !=
                         (original[y * expected.width + x] & 0xFFFFFF);
        }
    }
    return differing;
}

TEST_F(Win32Test, PictureIsDrawnAtItsOwnSizeFromTheTopLeft) {
    Win32Window& window = show(about::form2());
    const HWND image = window.control(about::kPicture);
    Picture expected;
    ASSERT_EQ(loadPicture(GetModuleHandleW(nullptr), IDR_ABOUTPICTURE, expected), kOk);

    // Drawn into a surface larger than the picture: what lies beyond it is background.
    constexpr int width = 100;
    constexpr int height = 120;
    const std::vector<std::uint32_t> drawn = drawnPixels(image, width, height);
    EXPECT_EQ(pixelsUnlike(expected, drawn, width), 0);
    const schemes::Scheme* scheme = schemes::current();
    ASSERT_NE(scheme, nullptr) << "CLOCK_COLOUR_SCHEME names no scheme of the tests";
    const COLORREF background = scheme->captionText;
    // A COLORREF keeps red in its lowest byte, while a pixel of the surface keeps blue there, so
    // the channels are swapped: COLORREF 0x112233 becomes pixel 0x332211.
    const std::uint32_t backgroundPixel =
        (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    // The far corner, then a point in row 10 five pixels to the right of the picture: 10 * 100 +
    // 60 + 5 = 1065.
    EXPECT_EQ(drawn[(height - 1) * width + width - 1] & 0xFFFFFF, backgroundPixel);
    EXPECT_EQ(drawn[10 * width + expected.width + 5] & 0xFFFFFF, backgroundPixel);
}

// Whether this thread is in a COM apartment of that kind now (a further entry is S_FALSE);
// left as it was found.
bool inApartment(DWORD kind = COINIT_APARTMENTTHREADED) {
    const HRESULT result = CoInitializeEx(nullptr, kind);
    // A successful entry, S_FALSE included, has to be matched by a leave. An apartment of the
    // other kind makes the call fail, which enters nothing, so there is nothing to undo and the
    // answer is false.
    if (SUCCEEDED(result)) CoUninitialize();
    return result == S_FALSE;
}

TEST_F(Win32Test, ComIsEnteredByTheFirstAboutKeptForTheNextAndLeftWithTheBackend) {
    show(clockwindow::form1());
    EXPECT_FALSE(inApartment()) << "the clock window alone needs no COM";

    Picture expected;
    const HWND first = show(about::form2()).hwnd();
    EXPECT_TRUE(inApartment());
    // The test has not entered COM itself; this decoding works in the apartment About's window
    // brought with it.
    ASSERT_EQ(loadPicture(GetModuleHandleW(nullptr), IDR_ABOUTPICTURE, expected), kOk);
    SendMessageW(first, WM_CLOSE, 0, 0);
    ASSERT_FALSE(IsWindow(first));
    // Built anew, its picture decoded again in the apartment kept.
    EXPECT_NO_THROW(form(1).show());
    ASSERT_NE(form(1).window(), nullptr);
    EXPECT_EQ(pixelsUnlike(expected,
                           drawnPixels(form(1).window()->control(about::kPicture), 100, 120), 100),
              0);

    // TearDown's steps done early and in the same order, so that the apartment can be checked once
    // the backend is gone.
    forms_.clear();
    program_.reset();
    session_.reset();
    EXPECT_FALSE(inApartment()) << "COM stays entered after the backend";
}

TEST_F(Win32Test, AThreadInTheMultithreadedApartmentShowsAboutAndIsLeftInIt) {
    // S_OK and not just success: S_FALSE would mean that the thread was already in the apartment,
    // and the last check would then prove nothing about this entry.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    Picture expected;
    ASSERT_EQ(loadPicture(GetModuleHandleW(nullptr), IDR_ABOUTPICTURE, expected), kOk);
    const HWND image = show(about::form2()).control(about::kPicture);
    EXPECT_EQ(pixelsUnlike(expected, drawnPixels(image, 100, 120), 100), 0);
    forms_.clear();
    program_.reset();
    session_.reset();
    // The entry made at the start of the test must still hold. One leave too many by the backend
    // would have undone it.
    EXPECT_TRUE(inApartment(COINIT_MULTITHREADED)) << "the backend left an apartment not its own";
    CoUninitialize();
}

TEST_F(Win32Test, ComRefusedFailsTheAboutWindowsShowWithItsStatus) {
    // The table of COM calls is shared, so a copy is kept and put back before the second show,
    // whether or not the first one threw.
    const ComCalls kept = comCalls();
    comCalls().initialize = [](void*, DWORD) -> HRESULT { return E_OUTOFMEMORY; };
    // Made by hand and not through show(), which would count the expected exception as a failure.
    forms_.push_back(backend_->createForm(about::form2()));
    try {
        forms_.back()->show();
        ADD_FAILURE() << "shown without COM";
    } catch (const RuntimeError& error) {
        // The error carries the HRESULT turned into the program's status, together with the name
        // of the form that could not be shown.
        EXPECT_EQ(error.status(), statusOf(E_OUTOFMEMORY));
        EXPECT_EQ(error.object(), about::form2().name);
        EXPECT_EQ(error.interfaceName(), "Form");
    }
    comCalls() = kept;
    // A show that fails leaves the form without a window, so the next one starts afresh.
    EXPECT_EQ(form(0).window(), nullptr);
    // Once COM can be entered, the next show builds it.
    EXPECT_NO_THROW(form(0).show());
    EXPECT_NE(form(0).window(), nullptr);
}

TEST_F(Win32Test, ACreditClickShortensTheCaption) {
    Win32Window& window = show(about::form2());
    const HWND credit = window.control(about::kCreditLabel);
    PostMessageW(credit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(credit, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    pump();
    EXPECT_EQ(windowText(credit), L"Программа часы");
    EXPECT_EQ(windowText(window.control(about::kVersionLabel)), L"Версия 1.1");
}

// What a screen reader is told of a window or control, through MSAA as it asks.
struct Told {
    // Stays 0 when the role could not be had, as the texts stay empty.
    long role = 0;
    std::wstring name;
    std::wstring description;
    std::wstring defaultAction;  // empty: none
};

// The caller owns the reference returned and has to release it; null means that the window gave no
// object.
IAccessible* accessibleOf(HWND hwnd) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible)))) {
        return nullptr;
    }
    return accessible;
}

// Takes over the string: copies it by its stored length and frees it, so the caller must not use
// it again. A null one gives an empty text.
std::wstring taken(BSTR text) {
    std::wstring copy = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return copy;
}

Told toldOf(HWND hwnd) {
    Told told;
    IAccessible* accessible = accessibleOf(hwnd);
    if (!accessible) return told;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    // Compared with S_OK and not merely with success, as an object answers S_FALSE when it has no
    // such property; the field then keeps its default.
    if (accessible->get_accRole(self, &role) == S_OK && role.vt == VT_I4) told.role = role.lVal;
    BSTR text = nullptr;
    if (accessible->get_accName(self, &text) == S_OK) told.name = taken(text);
    // The string it pointed to has been freed by taken(), so the pointer is cleared before the
    // next call can leave it unset.
    text = nullptr;
    if (accessible->get_accDescription(self, &text) == S_OK) told.description = taken(text);
    text = nullptr;
    if (accessible->get_accDefaultAction(self, &text) == S_OK) told.defaultAction = taken(text);
    accessible->Release();
    return told;
}

// The events of these kinds the system sends while the test pumps, as a screen reader hears them.
std::vector<std::pair<DWORD, HWND>> heard;
void CALLBACK hear(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    // Keeps only events about the client area as a whole, the object toldOf asks about, and drops
    // those of other parts and of child elements.
    if (object == OBJID_CLIENT && child == CHILDID_SELF) heard.emplace_back(event, hwnd);
}

TEST_F(Win32Test, TheAboutWindowIsADialogDescribedByWhatItShows) {
    Win32Window& window = show(about::form2());
    const Told about = toldOf(window.hwnd());
    EXPECT_EQ(about.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(about.name, L"About");
    // The two captions and the picture's text, joined by a full stop and a space.
    EXPECT_EQ(about.description,
              L"Программа часы создана Тальверином. Версия 1.1. Ноутбук, глобус и мобильный "
              L"телефон");
    // The clock window stays a window to work in, with the system's own role.
    const Told clock = toldOf(show(clockwindow::form1()).hwnd());
    EXPECT_NE(clock.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(clock.name, L"Form1");
}

TEST_F(Win32Test, TheCreditLinesDefaultActionClicksItAndTheChangeIsTold) {
    Win32Window& window = show(about::form2());
    const HWND credit = window.control(about::kCreditLabel);
    const Told told = toldOf(credit);
    EXPECT_EQ(told.role, ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(told.name, L"Программа часы создана Тальверином");
    EXPECT_EQ(told.defaultAction, L"Click");
    EXPECT_EQ(toldOf(window.control(about::kVersionLabel)).defaultAction,
              L"");  // no handler, no action

    heard.clear();
    // Out of context, the events are delivered to this thread through its message loop, so heard
    // fills only while the test pumps.
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr, hear,
                        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    // The label's name changes of every object id, with those Windows raises and Wine does not.
    ASSERT_GE(win32test::systemNameChangesOfSetText(), 0);
    const win32test::NameChangesHeard names(GetCurrentProcessId());
    const win32test::TextsSet texts;
    ASSERT_TRUE(names.hooked() && texts.hooked());
    const auto onWindows = [&] {
        return win32test::heardOnWindows(names.of(credit), texts.of(credit));
    };
    IAccessible* accessible = accessibleOf(credit);
    ASSERT_NE(accessible, nullptr);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    EXPECT_EQ(accessible->accDoDefaultAction(self), S_OK);
    accessible->Release();
    pump();
    EXPECT_EQ(windowText(credit), L"Программа часы");
    EXPECT_EQ(toldOf(credit).name, L"Программа часы");
    // The description follows the captions as they are now, not as they were when the window was
    // built.
    EXPECT_EQ(toldOf(window.hwnd()).description,
              L"Программа часы. Версия 1.1. Ноутбук, глобус и мобильный телефон");
    const auto times = [](DWORD event, HWND hwnd) {
        return std::count(heard.begin(), heard.end(), std::make_pair(event, hwnd));
    };
    EXPECT_EQ(onWindows(), 1);
    EXPECT_EQ(times(EVENT_OBJECT_DESCRIPTIONCHANGE, window.hwnd()), 1);

    // Clicked again: the same caption, nothing to tell.
    heard.clear();
    PostMessageW(credit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(credit, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    pump();
    EXPECT_EQ(windowText(credit), L"Программа часы");
    // Still the one from before: this count has run since the hooks were set, and heard.clear()
    // does not touch it. The count in the next line comes from heard and so starts again at none.
    EXPECT_EQ(onWindows(), 1);
    EXPECT_EQ(times(EVENT_OBJECT_DESCRIPTIONCHANGE, window.hwnd()), 0);
    UnhookWinEvent(hook);
}

// What each method of ours answers, called as a client would on an object it holds.
std::vector<std::pair<std::string, HRESULT>> answersOf(IAccessible& accessible,
                                                       IOleWindow& window) {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    VARIANT variant{};
    long number = 0;
    long left = 0;
    long top = 0;
    long width = 0;
    long height = 0;
    IDispatch* dispatch = nullptr;
    UINT count = 0;
    ITypeInfo* info = nullptr;
    HWND hwnd = nullptr;
    wchar_t nameText[] = L"accName";
    LPOLESTR names[] = {nameText};
    DISPID id = 0;
    DISPPARAMS none{};
    BSTR newText = SysAllocString(L"new");
    // The calls run in the order written, as the elements of a braced list do. They share their
    // output variables, which suits an object expected to refuse every call and hand nothing out.
    std::vector<std::pair<std::string, HRESULT>> answers{
        {"GetWindow", window.GetWindow(&hwnd)},
        {"ContextSensitiveHelp", window.ContextSensitiveHelp(FALSE)},
        {"GetTypeInfoCount", accessible.GetTypeInfoCount(&count)},
        {"GetTypeInfo", accessible.GetTypeInfo(0, 0, &info)},
        {"GetIDsOfNames", accessible.GetIDsOfNames(IID_NULL, names, 1, 0, &id)},
        {"Invoke", accessible.Invoke(DISPID_ACC_NAME, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                     &variant, nullptr, nullptr)},
        {"get_accName", accessible.get_accName(self, &text)},
        {"get_accDescription", accessible.get_accDescription(self, &text)},
        {"get_accRole", accessible.get_accRole(self, &variant)},
        {"get_accDefaultAction", accessible.get_accDefaultAction(self, &text)},
        {"accDoDefaultAction", accessible.accDoDefaultAction(self)},
        {"get_accParent", accessible.get_accParent(&dispatch)},
        {"get_accChildCount", accessible.get_accChildCount(&number)},
        {"get_accChild", accessible.get_accChild(self, &dispatch)},
        {"get_accValue", accessible.get_accValue(self, &text)},
        {"get_accState", accessible.get_accState(self, &variant)},
        {"get_accHelp", accessible.get_accHelp(self, &text)},
        {"get_accHelpTopic", accessible.get_accHelpTopic(&text, self, &number)},
        {"get_accKeyboardShortcut", accessible.get_accKeyboardShortcut(self, &text)},
        {"get_accFocus", accessible.get_accFocus(&variant)},
        {"get_accSelection", accessible.get_accSelection(&variant)},
        {"accSelect", accessible.accSelect(SELFLAG_TAKEFOCUS, self)},
        {"accLocation", accessible.accLocation(&left, &top, &width, &height, self)},
        {"accNavigate", accessible.accNavigate(NAVDIR_NEXT, self, &variant)},
        {"accHitTest", accessible.accHitTest(0, 0, &variant)},
        {"put_accName", accessible.put_accName(self, newText)},
        {"put_accValue", accessible.put_accValue(self, newText)},
    };
    SysFreeString(newText);
    return answers;
}

// A screen reader keeps the objects it was given; the window they stand for may be long gone
// when it calls them again.
TEST_F(Win32Test, AnAccessibleObjectHeldPastItsWindowAnswersDisconnected) {
    // An empty name stands for the window itself, the other for one of its controls, since each
    // has an object of its own.
    for (const std::string_view part : {std::string_view(), about::kCreditLabel}) {
        SCOPED_TRACE(part.empty() ? "the About window" : part);
        Win32Window& window = show(about::form2());
        const HWND hwnd = part.empty() ? window.hwnd() : window.control(part);
        IAccessible* accessible = accessibleOf(hwnd);
        ASSERT_NE(accessible, nullptr);
        IOleWindow* oleWindow = nullptr;
        // Asking for the second interface adds a reference, so both pointers are released at the
        // end. From the close onwards only these two and the plain handle are used, not the window
        // reference.
        ASSERT_EQ(
            accessible->QueryInterface(__uuidof(IOleWindow), reinterpret_cast<void**>(&oleWindow)),
            S_OK);

        SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);  // and the window object is freed
        pump();
        ASSERT_FALSE(IsWindow(hwnd));
        for (const auto& [method, answer] : answersOf(*accessible, *oleWindow)) {
            EXPECT_EQ(answer, RPC_E_DISCONNECTED) << method;
        }
        oleWindow->Release();
        accessible->Release();
    }
}

TEST_F(Win32Test, ShowKeepsOneWindowRestoresItAndBuildsItAnewOnceClosed) {
    const HWND first = show(about::form2()).hwnd();
    EXPECT_NO_THROW(form(0).show());
    // The same handle, so the second show did not build another window.
    EXPECT_EQ(form(0).window()->hwnd(), first);

    ShowWindow(first, SW_MINIMIZE);
    EXPECT_NO_THROW(form(0).show());
    EXPECT_FALSE(IsIconic(first));
    EXPECT_TRUE(IsWindowVisible(first));

    // The caption is altered in the control directly. A window built anew must show the
    // definition's text again, and nothing left from the closed one.
    SendMessageW(form(0).window()->control(about::kCreditLabel), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"changed"));
    SendMessageW(first, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(form(0).window(), nullptr);
    EXPECT_EQ(pump(), std::optional<int>(0));  // it was the only window

    EXPECT_NO_THROW(form(0).show());
    ASSERT_NE(form(0).window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(form(0).window()->hwnd()));
    EXPECT_EQ(windowText(form(0).window()->control(about::kCreditLabel)),
              L"Программа часы создана Тальверином");
}

TEST_F(Win32Test, ClosingOneOfTwoWindowsLeavesTheOtherAndTheLastEndsTheRun) {
    const HWND clock = show(clockwindow::form1()).hwnd();
    const HWND about = show(about::form2()).hwnd();
    SendMessageW(clock, WM_CLOSE, 0, 0);
    // No value means that the queue ran dry without a quit; with a value, the run has ended with
    // that status.
    EXPECT_EQ(pump(), std::nullopt);
    EXPECT_TRUE(IsWindow(about));
    EXPECT_EQ(backend_->openWindows(), 1u);
    SendMessageW(about, WM_CLOSE, 0, 0);
    EXPECT_EQ(pump(), std::optional<int>(0));
}

// Taken from the steady clock, so that a change of the system's time cannot distort the gaps
// between ticks.
std::vector<std::chrono::steady_clock::time_point> tickTimes;

void noteTick(Window&) {
    tickTimes.push_back(std::chrono::steady_clock::now());
}

constexpr std::array<ControlDef, 1> timerControls{{
    {.name = "Timer1", .kind = ControlKind::Timer, .intervalMs = 100},
}};
constexpr std::array<Binding, 1> timerBindings{{{"Timer1", Event::Tick, noteTick}}};
const WindowDef timerWindow{.name = "Ticking",
                            .caption = "Ticking",
                            .clientWidth = 1500,
                            .clientHeight = 900,
                            .controls = timerControls,
                            .bindings = timerBindings};

// A wake-up so late that both timers behind a tick came due, and SetTimer's was taken first:
// the tick comes once, and the next at its own time, never at once from the other timer.
TEST_F(Win32Test, ATickWhoseTwoTimersBothCameDueComesOnce) {
    tickTimes.clear();
    show(timerWindow);
    Sleep(500);  // past the first tick's waitable timer and the SetTimer due after it
    pump();      // WM_TIMER, as a modal loop takes it
    // The next may come within this pump on a slow machine; once or twice, never both at once.
    ASSERT_FALSE(tickTimes.empty());
    int status = 0;
    // A limit on the wait, so that a timer that has stopped fails the count below and does not
    // hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (tickTimes.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(backend_->processEvents(50, status));
    }
    // A fifth of the 100 ms interval is 20 ms: ticks at 500 and 505 ms would be one tick delivered
    // twice, while 500 and 600 ms pass.
    ASSERT_GE(tickTimes.size(), 2u);
    // The schedule never arms a wait shorter than a fifth of the interval.
    for (std::size_t i = 1; i < tickTimes.size(); ++i)
        EXPECT_GE(tickTimes[i] - tickTimes[i - 1], std::chrono::milliseconds(20)) << "tick " << i;
}

// The error box, as the user meets it: read and closed from its own modal loop once the timer
// behind it would have ticked a few times.
struct ShownBox {
    std::wstring title;
    std::wstring text;
    // Counts the reader's calls, and so roughly the tenths of a second the box has been up.
    int waits = 0;
};
ShownBox shownBox;

// A timer procedure with no window, called by whichever loop dispatches its message, here the
// box's own.
void CALLBACK readAndCloseTheBox(HWND, UINT, UINT_PTR, DWORD) {
    // The first four calls only count, so the box stays up for about 500 ms. From the fifth on,
    // each call looks for the box, so one that is not there yet is found by a later call.
    if (++shownBox.waits < 5) return;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM) {
            wchar_t kind[16] = {};
            GetClassNameW(hwnd, kind, 16);
            // The window class of the system's dialogs, message boxes among them. TRUE goes on to
            // the thread's next window, FALSE ends the search.
            if (std::wstring_view(kind) != L"#32770") return TRUE;
            shownBox.title = windowText(hwnd);
            shownBox.text = windowText(GetDlgItem(hwnd, 0xFFFF));  // the message's static
            // Posted, so the box closes only after this callback has returned, as if OK had been
            // pressed.
            PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
            return FALSE;
        },
        0);
}

TEST_F(Win32Test, TheErrorBoxHasTheProgramsTitleAndNoTickComesUnderIt) {
    tickTimes.clear();
    shownBox = {};
    show(timerWindow);
    // Without a window the system chooses the timer's number, which is needed to stop it below.
    const UINT_PTR reader = SetTimer(nullptr, 0, 100, readAndCloseTheBox);
    ASSERT_NE(reader, 0u);
    // Returns only when the box is closed, so what the reader took down is complete in the lines
    // after it.
    backend_->reportError("Run-time error 0x80070005");
    KillTimer(nullptr, reader);
    EXPECT_EQ(shownBox.title, L"Clock");
    EXPECT_EQ(shownBox.text, L"Run-time error 0x80070005");
    EXPECT_GE(shownBox.waits, 5);
    EXPECT_TRUE(tickTimes.empty());  // half a second of a 100 ms timer
}

TEST_F(Win32Test, EndRunDestroysEveryWindowAndQuitsWithItsStatus) {
    const HWND clock = show(clockwindow::form1()).hwnd();
    const HWND about = show(about::form2()).hwnd();
    backend_->endRun(3);
    // Checked before any pump: the windows are gone when endRun returns, and only the quit with
    // its status waits in the queue.
    EXPECT_FALSE(IsWindow(clock));
    EXPECT_FALSE(IsWindow(about));
    EXPECT_EQ(form(0).window(), nullptr);
    EXPECT_EQ(pump(), std::optional<int>(3));
}

TEST_F(Win32Test, ExitFromTheMenuEndsTheRunWithStatusZero) {
    const HWND clock = show(clockwindow::form1()).hwnd();
    const HWND about = show(about::form2()).hwnd();
    // What the system sends when the first menu entry is chosen. The command's number is looked up
    // by position, so the test does not depend on its value.
    SendMessageW(clock, WM_COMMAND, MAKEWPARAM(GetMenuItemID(GetMenu(clock), 0), 0), 0);
    EXPECT_FALSE(IsWindow(clock));
    EXPECT_FALSE(IsWindow(about));
    EXPECT_EQ(pump(), std::optional<int>(0));
}

TEST_F(Win32Test, ANewDpiScalesTheClientAreaControlsAndFonts) {
    Win32Window& window = show(about::form2());
    const HWND hwnd = window.hwnd();
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    outer.right = outer.left + 700;
    outer.bottom = outer.top + 400;
    // Sent, as Windows does it, with a pointer to the suggested rectangle, which has to stay valid
    // until the call returns.
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&outer));
    EXPECT_EQ(window.dpi(), 192u);
    // Twice the pixels of 96 dpi, from the definition's twips.
    const WindowDef& definition = about::form2();
    const SIZE client = clientSize(hwnd);
    // The expected size comes from the definition and not from the 700 by 400 rectangle suggested:
    // 1500 twips, for one, are 1500 * 192 / 1440 = 200 pixels, against 100 at 96 dpi.
    EXPECT_EQ(client.cx, definition.clientWidth * 192 / 1440);
    EXPECT_EQ(client.cy, definition.clientHeight * 192 / 1440);
    const auto version = std::find_if(
        definition.controls.begin(), definition.controls.end(),
        [](const ControlDef& control) { return control.name == about::kVersionLabel; });
    ASSERT_NE(version, definition.controls.end());
    EXPECT_EQ(clientSize(window.control(about::kVersionLabel)).cx,
              version->twips.width * 192 / 1440);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(
                   SendMessageW(window.control(about::kVersionLabel), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    // 15.75 pt at 192 dpi is 42 px; a stand-in face may give up to 30 % of it to fit.
    EXPECT_LE(font.lfHeight, -30);
    EXPECT_GE(font.lfHeight, -42);
}

}  // namespace
