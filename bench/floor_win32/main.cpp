// The Windows floor: the least Windows API program that shows what clock.exe shows, for the
// benchmark to compare against. Same window, menu, fields, font, manifest and 100 ms timer;
// each text is set only when it changes, as the clock does. Nothing else.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace {

enum : UINT_PTR { kTimer = 1 };
enum : UINT { kExit = 1, kAbout = 2 };

HWND dateBox;
HWND timeBox;
HWND hiddenBox;
wchar_t shownDate[9];
wchar_t shownTime[9];
wchar_t shownHidden[9];

// Two digits of a field and the separator after it, as in "04.01.27" and "23:45:01".
void putTwo(wchar_t* at, unsigned value, wchar_t separator) {
    at[0] = static_cast<wchar_t>(L'0' + value / 10 % 10);
    at[1] = static_cast<wchar_t>(L'0' + value % 10);
    at[2] = separator;
}

void setIfChanged(HWND box, wchar_t (&shown)[9], const wchar_t (&text)[9]) {
    if (lstrcmpW(shown, text) == 0) return;
    lstrcpyW(shown, text);
    SetWindowTextW(box, text);
}

void tick(HWND window) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t date[9];
    putTwo(date, now.wDay, L'.');
    putTwo(date + 3, now.wMonth, L'.');
    putTwo(date + 6, now.wYear, L'\0');
    wchar_t time[9];
    putTwo(time, now.wHour, L':');
    putTwo(time + 3, now.wMinute, L':');
    putTwo(time + 6, now.wSecond, L'\0');
    setIfChanged(dateBox, shownDate, date);
    setIfChanged(timeBox, shownTime, time);
    setIfChanged(hiddenBox, shownHidden, time);
    // Ends where the clock does, so that runs compare like for like.
    if (now.wSecond % 15 == 0) DestroyWindow(window);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kTimer) tick(window);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kExit) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A field at its place in the clock window, given in twips (1440 an inch).
HWND edit(HWND parent, int left, int top, int width, int height, bool visible, UINT dpi,
          HFONT font) {
    const auto px = [dpi](int twips) { return MulDiv(twips, static_cast<int>(dpi), 1440); };
    const HWND box = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | (visible ? WS_VISIBLE : 0), px(left),
        px(top), px(width), px(height), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return box;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"Floor";
    RegisterClassExW(&windowClass);

    const HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, kExit, L"Exit");
    AppendMenuW(menu, MF_STRING, kAbout, L"About");

    // The system DPI, which a per-monitor aware program's first window starts at.
    const HDC screen = GetDC(nullptr);
    const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT outer{0, 0, MulDiv(2700, static_cast<int>(dpi), 1440),
               MulDiv(1800, static_cast<int>(dpi), 1440)};
    AdjustWindowRectEx(&outer, style, TRUE, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const HWND window = CreateWindowExW(0, L"Floor", L"Form1", style,
                                        work.left + (work.right - work.left - width) / 2,
                                        work.top + (work.bottom - work.top - height) / 2, width,
                                        height, nullptr, menu, instance, nullptr);

    // The system's message font, as the clock's fields have.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    // In the clock's tab order: the time first.
    timeBox = edit(window, 120, 600, 1215, 375, true, dpi, font);
    dateBox = edit(window, 120, 120, 1215, 375, true, dpi, font);
    hiddenBox = edit(window, 1560, 240, 735, 375, false, dpi, font);

    SetTimer(window, kTimer, 100, nullptr);  // from the window's creation, as the clock's
    ShowWindow(window, show);
    // Active, with the caret in the time field, as the clock starts.
    SetForegroundWindow(window);
    SetFocus(timeBox);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(font);
    return static_cast<int>(message.wParam);
}
