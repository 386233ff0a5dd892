// probe.exe CASE CLOCK_EXE [MENU_READER_DLL PICTURE_DIR]: starts clock.exe and looks at it
// from outside, as another program sees its windows: captions, control texts, sizes, the pixels
// on screen, menu, and how it ends. PICTURE_DIR holds about.jpg and about@2x.jpg. Run it through
// probe.sh, which preloads libfaketime.
//
// Every case starts the clock with its wall clock held at an exact moment until its window
// shows that moment, and then lets it run on from there; so a slow start leaves a case the same
// time before the clock's mark, and the end is checked at one exact mark. Wine's processes are
// Linux processes, and Wine reads the system time for GetLocalTime and GetSystemTime(Precise)-
// AsFileTime with clock_gettime in ntdll's Unix part, which libfaketime answers. A process that
// CreateProcess starts gets this probe's Unix environment (Wine 8 does not hand the Windows
// block on), so LD_PRELOAD and FAKETIME_* reach clock.exe. FAKETIME_TIMESTAMP_FILE names a file
// without a folder, and only the clock is started in a folder that has one: this probe, Wine's
// server (which records the exit times that GetProcessTimes reports) and Wine's other
// processes keep the real time. Timers and waits run on the monotonic clock, which stays real.
//
// Cases:
//   run      the clock window, its fields and menu; About twice gives one About window, its
//            picture as drawn; Exit
//   scaled   the same at 144 dpi (set for Wine in the registry while the clock starts)
//   doubled  the same at 192 dpi, where the picture is the 2x rendering pixel for pixel
//   selfend  started at second 07 and left alone, the clock ends itself at second 15 of its
//            clock, in that second, with status 0
//   credit   a click on the credit line shortens it; an About window built anew has it in full
//   close    closing the clock window leaves the About window working; closing that ends it
//   dllsearch  a DLL lying beside clock.exe is not loaded by name, only by its full path
//   access   what MSAA reports: the fields' names, the hidden field invisible, the picture's
//            description, the labels' captions
// "probe desktop" brings up the window system (Wine's desktop process), says "up" once it is
// there and keeps it in use until it is ended.
//
// Wine keeps menus, and the icons and DPI of a window, per process: the run cases read them
// inside clock.exe with menu_reader.dll, which they load there; they also check the command ids
// that the other cases post to choose a menu command. dllsearch loads a DLL into the clock, as
// that is what it tests. No other case reaches into the clock.
//
// Prints a line for every failed check, saying what was expected and what was seen, then
// "N passed, N failed"; exits 1 if any check failed.
#include <fcntl.h>
#include <io.h>
#include <wincodec.h>
#include <windows.h>
// After windows.h, which it needs.
#include <oleacc.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "menu_share.h"

namespace {

const std::wstring kCredit = L"Программа часы создана Тальверином";
const std::wstring kShortCredit = L"Программа часы";
const std::wstring kVersion = L"Версия 1.1";
// The backend numbers the menu items in their order from 40001; the run cases read them.
constexpr UINT kExitCommand = 40001;
constexpr UINT kAboutCommand = 40002;
std::wstring readerDll;   // menu_reader.dll, full path
std::wstring pictureDir;  // where about.jpg and about@2x.jpg are
std::wstring heldFile;    // FAKETIME_TIMESTAMP_FILE: the held clock's file, in the clock's folder

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::string quoted(std::wstring_view text) {
    std::string out(1, '"');
    out += utf8(text);
    out += '"';
    return out;
}

class Checks {
  public:
    void expect(const std::string& what, bool ok, const std::string& expected,
                const std::string& seen) {
        if (ok) {
            ++passed_;
            return;
        }
        ++failed_;
        std::printf("FAIL %s: expected %s, seen %s\n", what.c_str(), expected.c_str(),
                    seen.c_str());
    }
    template <class T>
    void equal(const std::string& what, const T& expected, const T& seen) {
        expect(what, expected == seen, show(expected), show(seen));
    }
    int finish() {
        std::printf("%d passed, %d failed\n", passed_, failed_);
        return failed_ == 0 ? 0 : 1;
    }
    bool failed() const { return failed_ > 0; }

  private:
    static std::string show(const std::wstring& value) { return quoted(value); }
    static std::string show(const std::string& value) { return value; }
    static std::string show(bool value) { return value ? "yes" : "no"; }
    template <class T>
    static std::string show(const T& value) {
        return std::to_string(value);
    }

    int passed_ = 0;
    int failed_ = 0;
};

// Polls until the condition holds or the time is up; true if it held.
bool waitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
}

std::wstring textOf(HWND hwnd, UINT timeoutMs = 2000) {
    wchar_t buffer[512] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, timeoutMs, &copied)) {
        return L"<no answer>";
    }
    return std::wstring(buffer, std::min<DWORD_PTR>(copied, 511));
}

std::wstring classOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::vector<HWND> topWindows(DWORD process, const std::wstring& caption) {
    struct Search {
        DWORD process;
        const std::wstring* caption;
        std::vector<HWND> found;
    } search{process, &caption, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s.process && IsWindowVisible(hwnd) &&
                (s.caption->empty() || textOf(hwnd) == *s.caption)) {
                s.found.push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Child controls of one window class, top to bottom.
std::vector<HWND> controls(HWND parent, const std::wstring& windowClass) {
    struct Search {
        HWND parent;
        const std::wstring* windowClass;
        std::vector<HWND> found;
    } search{parent, &windowClass, {}};
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (GetParent(hwnd) == s.parent &&
                lstrcmpiW(classOf(hwnd).c_str(), s.windowClass->c_str()) == 0) {
                s.found.push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    std::sort(search.found.begin(), search.found.end(), [](HWND a, HWND b) {
        RECT ra{};
        RECT rb{};
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    return search.found;
}

// The DPI this probe was started with, which clock.exe started from the same prefix has too.
UINT ownDpi() {
    using GetDpiForSystemFn = UINT(WINAPI*)();
    const auto getDpi = reinterpret_cast<GetDpiForSystemFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
    if (getDpi) return getDpi();
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

// Sizes as clock.exe sees them: this probe must not be scaled by the system either.
void becomeDpiAware() {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    const auto setContext = reinterpret_cast<SetContextFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (!setContext || !setContext(reinterpret_cast<HANDLE>(-4))) SetProcessDPIAware();
}

// An image as 32 bpp BGRA rows, top to bottom.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> bgra;
};

// Releases a COM interface when it goes.
template <class T>
struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
    T** put() { return &p; }
};

// An image file decoded with WIC, which is how clock.exe reads its pictures; empty on failure.
Pixels decodeFile(const std::wstring& path) {
    Com<IWICImagingFactory> factory;
    HRESULT result =
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
    Com<IWICBitmapDecoder> decoder;
    if (SUCCEEDED(result)) {
        result = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, decoder.put());
    }
    Com<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(result)) {
        result = decoder->GetFrame(0, frame.put());
    }
    Com<IWICFormatConverter> converter;
    if (SUCCEEDED(result)) {
        result = factory->CreateFormatConverter(converter.put());
    }
    if (SUCCEEDED(result)) {
        result =
            converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                  nullptr, 0.0, WICBitmapPaletteTypeCustom);
    }
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
    Pixels image;
    if (FAILED(result) || width == 0 || height == 0 || width > 4096 || height > 4096) return image;
    image.bgra.resize(std::size_t{width} * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                     reinterpret_cast<BYTE*>(image.bgra.data())))) {
        image.bgra.clear();
        return image;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    return image;
}

// What the screen shows in a window's client area, read back from the screen.
Pixels onScreen(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    Pixels image;
    if (client.right <= 0 || client.bottom <= 0) return image;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && dib && bits) {
        const HGDIOBJ previous = SelectObject(memory, dib);
        if (BitBlt(memory, 0, 0, client.right, client.bottom, screen, origin.x, origin.y,
                   SRCCOPY)) {
            GdiFlush();
            const auto* first = static_cast<const std::uint32_t*>(bits);
            image.bgra.assign(first, first + std::size_t(client.right) * client.bottom);
            image.width = client.right;
            image.height = client.bottom;
        }
        SelectObject(memory, previous);
    }
    if (dib) DeleteObject(dib);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

// Every pixel doubled in both directions: what a 2x picture made from the 1x one looks like.
Pixels doubled(const Pixels& image) {
    Pixels out{image.width * 2, image.height * 2, {}};
    out.bgra.resize(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.bgra[std::size_t(y) * out.width + x] =
                image.bgra[std::size_t(y / 2) * image.width + x / 2];
        }
    }
    return out;
}

// The largest difference of one colour channel between two images of one size, or 256.
int largestDifference(const Pixels& a, const Pixels& b) {
    if (a.bgra.empty() || a.width != b.width || a.height != b.height) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.bgra.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int difference = std::abs(static_cast<int>((a.bgra[i] >> shift) & 0xFF) -
                                            static_cast<int>((b.bgra[i] >> shift) & 0xFF));
            largest = std::max(largest, difference);
        }
    }
    return largest;
}

struct Clock {
    PROCESS_INFORMATION info{};
    ~Clock() { stop(); }
    bool running() const { return WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }
    void stop() {
        if (!info.hProcess) return;
        TerminateProcess(info.hProcess, 99);
        WaitForSingleObject(info.hProcess, 5000);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        info = {};
    }
    // The exit status, or -1 if it is still running after the wait.
    long exitStatus(DWORD waitMs) const {
        if (WaitForSingleObject(info.hProcess, waitMs) != WAIT_OBJECT_0) return -1;
        DWORD status = 0;
        GetExitCodeProcess(info.hProcess, &status);
        return static_cast<long>(status);
    }
    // When it ended, in 100 ns units since 1601 (UTC) of the real clock, as Wine's server saw it.
    ULONGLONG exitTime() const {
        FILETIME created{}, exited{}, kernel{}, user{};
        if (!GetProcessTimes(info.hProcess, &created, &exited, &kernel, &user)) return 0;
        return ULARGE_INTEGER{{exited.dwLowDateTime, exited.dwHighDateTime}}.QuadPart;
    }
};

constexpr ULONGLONG kSecond = 10'000'000;  // in FILETIME's 100 ns units

ULONGLONG realNow() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return ULARGE_INTEGER{{now.dwLowDateTime, now.dwHighDateTime}}.QuadPart;
}

SYSTEMTIME localTime(ULONGLONG time) {
    const ULARGE_INTEGER value{.QuadPart = time};
    const FILETIME utc{value.LowPart, value.HighPart};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    FileTimeToSystemTime(&utc, &universal);
    SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
    return local;
}

std::wstring twoDigits(int value) {
    return std::wstring{static_cast<wchar_t>(L'0' + value / 10 % 10),
                        static_cast<wchar_t>(L'0' + value % 10)};
}

std::wstring dateText(const SYSTEMTIME& t) {
    return twoDigits(t.wDay) + L"." + twoDigits(t.wMonth) + L"." + twoDigits(t.wYear % 100);
}

std::wstring timeSeparator() {
    wchar_t separator[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, separator, 8) <= 1) return L":";
    return separator;
}

std::wstring timeText(const SYSTEMTIME& t) {
    const std::wstring s = timeSeparator();
    return twoDigits(t.wHour) + s + twoDigits(t.wMinute) + s + twoDigits(t.wSecond);
}

// With its milliseconds, to show how far past a mark something came.
std::string preciseText(ULONGLONG time) {
    const SYSTEMTIME t = localTime(time);
    const std::wstring ms = std::to_wstring(1000 + t.wMilliseconds).substr(1);
    return utf8(timeText(t) + L"." + ms);
}

// The wall clock of a clock.exe started in folder(): held at a moment, until released, and then
// running on from that moment at the real clock's pace. libfaketime reads it from heldFile in
// that folder, afresh at every reading (FAKETIME_NO_CACHE).
class HeldClock {
  public:
    HeldClock() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int made = 0;
        folder_ = std::wstring(temp) + L"clock-held-" + std::to_wstring(GetCurrentProcessId()) +
                  L"-" + std::to_wstring(++made);
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    ~HeldClock() {
        DeleteFileW(path().c_str());
        DeleteFileW((path() + L".new").c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

    const std::wstring& folder() const { return folder_; }
    ULONGLONG moment() const { return moment_; }

    // Holds it at second SS of the coming minute, at least a minute from now, so that it never
    // runs behind the real clock. True if the file is written.
    bool hold(int second) {
        const ULONGLONG minute = 60 * kSecond;
        moment_ = (realNow() / minute + 2) * minute + second * kSecond;
        const SYSTEMTIME t = localTime(moment_);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d\n", t.wYear, t.wMonth,
                      t.wDay, t.wHour, t.wMinute, t.wSecond);
        return write(text);
    }
    // From now on it runs on from its moment.
    bool release() {
        const ULONGLONG now = realNow();
        offset_ = static_cast<LONGLONG>(moment_ - now);
        char text[32];
        std::snprintf(text, sizeof text, "%+.6f\n", static_cast<double>(offset_) / kSecond);
        released_ = write(text);
        if (!released_) offset_ = 0;
        return released_;
    }
    // Its time when the real clock showed REAL.
    ULONGLONG at(ULONGLONG real) const {
        return released_ ? real + static_cast<ULONGLONG>(offset_) : moment_;
    }

  private:
    std::wstring path() const { return folder_ + L"\\" + heldFile; }
    // Whole or not at all: libfaketime may read it at any moment.
    bool write(const std::string& text) const {
        const std::wstring next = path() + L".new";
        const HANDLE file = CreateFileW(next.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const bool ok =
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size();
        CloseHandle(file);
        return ok && MoveFileExW(next.c_str(), path().c_str(), MOVEFILE_REPLACE_EXISTING);
    }

    std::wstring folder_;
    ULONGLONG moment_ = 0;
    LONGLONG offset_ = 0;
    bool released_ = false;
};

// The clock's shown window of that caption, waited for until the clock ends or the time is up,
// which only a broken start reaches.
HWND waitForWindow(const Clock& clock, const std::wstring& caption, Checks& checks) {
    HWND found = nullptr;
    waitFor(
        [&] {
            const auto windows = topWindows(clock.info.dwProcessId, caption);
            found = windows.empty() ? nullptr : windows.front();
            return found != nullptr || !clock.running();
        },
        60000);
    checks.expect("a window captioned " + quoted(caption), found != nullptr, "one on screen",
                  clock.running() ? "none" : "none, and clock.exe ended");
    return found;
}

// The shown text boxes of the clock window, top to bottom: the date and the time.
std::vector<HWND> shownFields(HWND form1) {
    std::vector<HWND> shown;
    for (HWND edit : controls(form1, L"Edit")) {
        if (IsWindowVisible(edit)) shown.push_back(edit);
    }
    return shown;
}

// Starts the clock with its clock held at second SS of a minute, waits for its window and for
// its first tick, which must show the held moment, and then lets its clock run. Returns its
// window, or null if it did not come.
HWND start(const std::wstring& exe, int second, Clock& clock, HeldClock& held, Checks& checks) {
    checks.expect("the held clock's file written", held.hold(second), "written",
                  "error " + std::to_string(GetLastError()));
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const bool started =
        CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       held.folder().c_str(), &startup, &clock.info) != FALSE;
    checks.expect("clock.exe starts", started, "a process",
                  "error " + std::to_string(GetLastError()));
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

struct Menu {
    std::vector<std::wstring> captions;
    std::map<std::wstring, UINT> ids;
    bool bigIcon = false;
    bool smallIcon = false;
    UINT dpi = 0;
};

// The menu bar of a window of clock.exe, read inside clock.exe by menu_reader.dll, which this
// loads there: Wine keeps menus per process.
Menu menuOf(const Clock& clock, HWND window, const std::wstring& reader, Checks& checks) {
    Menu menu;
    const DWORD process = clock.info.dwProcessId;
    const HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                           sizeof(menushare::Shared), menushare::mappingName(process).c_str());
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, menushare::doneName(process).c_str());
    auto* shared = mapping ? static_cast<menushare::Shared*>(MapViewOfFile(
                                 mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(menushare::Shared)))
                           : nullptr;
    bool read = false;
    if (shared && done) {
        shared->window = reinterpret_cast<UINT_PTR>(window);
        const std::size_t bytes = (reader.size() + 1) * sizeof(wchar_t);
        void* path = VirtualAllocEx(clock.info.hProcess, nullptr, bytes, MEM_COMMIT | MEM_RESERVE,
                                    PAGE_READWRITE);
        // kernel32 lies at the same address in every process, so LoadLibraryW does too.
        const auto loadLibrary =
            reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(
                GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
        HANDLE thread = nullptr;
        if (path && WriteProcessMemory(clock.info.hProcess, path, reader.c_str(), bytes, nullptr)) {
            thread =
                CreateRemoteThread(clock.info.hProcess, nullptr, 0, loadLibrary, path, 0, nullptr);
        }
        if (thread) {
            WaitForSingleObject(thread, 5000);
            CloseHandle(thread);
            read = WaitForSingleObject(done, 5000) == WAIT_OBJECT_0;
        }
        if (path) VirtualFreeEx(clock.info.hProcess, path, 0, MEM_RELEASE);
    }
    checks.expect("menu read inside clock.exe", read, "menu_reader.dll loaded and done",
                  "error " + std::to_string(GetLastError()));
    if (read) {
        for (LONG i = 0; i < shared->count && i < 8; ++i) {
            const menushare::Item& item = shared->items[i];
            menu.captions.push_back(item.caption);
            // Top-level commands only.
            if (item.hasSubMenu) menu.captions.back() += L" (with a sub-menu)";
            menu.ids[item.caption] = item.id;
        }
        menu.bigIcon = shared->bigIcon != FALSE;
        menu.smallIcon = shared->smallIcon != FALSE;
        menu.dpi = shared->dpi;
    }
    if (shared) UnmapViewOfFile(shared);
    if (done) CloseHandle(done);
    if (mapping) CloseHandle(mapping);
    return menu;
}

std::wstring joined(const std::vector<std::wstring>& items) {
    std::wstring out;
    for (const auto& item : items) {
        if (!out.empty()) out += L", ";
        out += item;
    }
    return out;
}

// Chooses a menu command, as the menu does: it posts it.
void command(HWND window, UINT id) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void closeThroughFrame(HWND window) {
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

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
// pixel, the rendering made for that density; a small difference is left to the decoder.
void checkPicture(HWND form2, UINT dpi, Checks& checks) {
    constexpr int kTolerance = 8;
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
    if (!file) return;  // any other density resamples
    const Pixels expected = dpi == 96 ? once : decodeFile(pictureDir + L"/" + file);
    checks.equal(utf8(file) + " decoded", true, !expected.bgra.empty());
    if (dpi == 192) {
        // Or the comparison could not tell a sharp picture from a blown-up one.
        const int blownUp = largestDifference(doubled(once), expected);
        checks.expect("the 1x picture doubled, against about@2x.jpg", blownUp > kTolerance,
                      "more than " + std::to_string(kTolerance) + " a channel apart",
                      std::to_string(blownUp));
    }
    // Out of the way of other tests' windows, which open in the middle of the screen.
    SetWindowPos(form2, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    int difference = 256;
    // Drawn once the window has painted.
    waitFor(
        [&] {
            difference = largestDifference(onScreen(box), expected);
            return difference <= kTolerance;
        },
        3000);
    checks.expect("picture on screen" + at + " against " + utf8(file) + ", largest difference",
                  difference <= kTolerance, "at most " + std::to_string(kTolerance) + " a channel",
                  std::to_string(difference));
}

HWND creditLabel(HWND form2) {
    for (HWND label : controls(form2, L"Static")) {
        if (textOf(label).starts_with(kShortCredit)) return label;
    }
    return nullptr;
}

void click(HWND control) {
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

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

// The DPI of the processes started while it lives, as Wine reads it from the registry when a
// process starts. Every process of the prefix sees it: the test must run alone.
class SystemDpi {
  public:
    explicit SystemDpi(DWORD dpi) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD size = sizeof previous_;
        hadValue_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&previous_), &size) == ERROR_SUCCESS;
        set(dpi);
    }
    ~SystemDpi() {
        if (!key_) return;
        if (hadValue_) {
            set(previous_);
        } else {
            RegDeleteValueW(key_, L"LogPixels");
        }
        RegCloseKey(key_);
    }
    SystemDpi(const SystemDpi&) = delete;
    SystemDpi& operator=(const SystemDpi&) = delete;

  private:
    void set(DWORD dpi) {
        RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                       sizeof dpi);
    }
    HKEY key_ = nullptr;
    DWORD previous_ = 0;
    bool hadValue_ = false;
};

// Cases that end the clock themselves start it at second 01, the farthest from its mark.
constexpr int kStartSecond = 1;

void runAt(const std::wstring& exe, Checks& checks, std::optional<DWORD> dpi) {
    HeldClock held;
    Clock clock;  // ended before its held clock goes
    HWND form1 = nullptr;
    {
        std::optional<SystemDpi> scaled;
        if (dpi) scaled.emplace(*dpi);
        form1 = start(exe, kStartSecond, clock, held, checks);
    }
    if (!form1) return;
    const Menu menu = menuOf(clock, form1, readerDll, checks);
    const UINT expectedDpi = dpi.value_or(ownDpi());
    checks.equal("DPI of the clock window, read inside it", expectedDpi, menu.dpi);
    checkClockWindow(form1, menu, expectedDpi, checks);

    const HWND first = openAbout(clock, form1, checks);
    const HWND second = openAbout(clock, form1, checks);
    checks.equal("About windows after About twice", 1,
                 static_cast<int>(topWindows(clock.info.dwProcessId, L"About").size()));
    checks.equal("the second About shows the same window", true, first == second);
    if (first) checkAboutWindow(first, kCredit, expectedDpi, checks);
    if (first) checkPicture(first, expectedDpi, checks);
    exitThroughMenu(clock, form1, checks);
}

void runCase(const std::wstring& exe, Checks& checks) {
    runAt(exe, checks, std::nullopt);
}
void scaledCase(const std::wstring& exe, Checks& checks) {
    runAt(exe, checks, 144);
}
void doubledCase(const std::wstring& exe, Checks& checks) {
    runAt(exe, checks, 192);
}

// Started at second 07 of its clock and left alone, it ends at second 15, the first mark a tick
// shows, in that mark's own second. The bound on the wait lets a clock that runs past its mark
// end at the next one, and fail on the time it ended at.
void selfEndCase(const std::wstring& exe, Checks& checks) {
    constexpr int kSecondAtStart = 7;
    HeldClock held;
    Clock clock;
    if (!start(exe, kSecondAtStart, clock, held, checks)) return;
    const long status = clock.exitStatus(40000);
    checks.equal("exit status when left alone", 0L, status);
    if (status < 0) return;
    const ULONGLONG mark = held.moment() + (15 - kSecondAtStart % 15) * kSecond;
    const ULONGLONG ended = held.at(clock.exitTime());
    checks.expect("ends itself at the mark " + quoted(timeText(localTime(mark))) +
                      " of its clock, in that second",
                  ended >= mark && ended < mark + kSecond, preciseText(mark) + " to .999",
                  preciseText(ended));
    std::printf("     ended at %s of its clock\n", preciseText(ended).c_str());
}

void creditCase(const std::wstring& exe, Checks& checks) {
    HeldClock held;
    Clock clock;
    const HWND form1 = start(exe, kStartSecond, clock, held, checks);
    if (!form1) return;
    const HWND form2 = openAbout(clock, form1, checks);
    if (!form2) return;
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
    if (again) checks.equal("credit of the new About window", kCredit, textOf(creditLabel(again)));
    exitThroughMenu(clock, form1, checks);
}

void closeCase(const std::wstring& exe, Checks& checks) {
    HeldClock held;
    Clock clock;
    const HWND form1 = start(exe, kStartSecond, clock, held, checks);
    if (!form1) return;
    const HWND form2 = openAbout(clock, form1, checks);
    if (!form2) return;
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
}

// Has the process a module of this file name (no folder) loaded?
bool hasModule(DWORD process, const std::wstring& name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    bool found = false;
    for (BOOL more = Module32FirstW(snapshot, &module); more && !found;
         more = Module32NextW(snapshot, &module)) {
        found = lstrcmpiW(module.szModule, name.c_str()) == 0;
    }
    CloseHandle(snapshot);
    return found;
}

// Has clock.exe load a DLL, by name or path, on a thread of its own, as LoadLibraryW searches.
void loadInto(const Clock& clock, const std::wstring& dll) {
    const std::size_t bytes = (dll.size() + 1) * sizeof(wchar_t);
    void* text = VirtualAllocEx(clock.info.hProcess, nullptr, bytes, MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE);
    if (!text) return;
    const auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
    if (WriteProcessMemory(clock.info.hProcess, text, dll.c_str(), bytes, nullptr)) {
        if (const HANDLE thread = CreateRemoteThread(clock.info.hProcess, nullptr, 0, loadLibrary,
                                                     text, 0, nullptr)) {
            WaitForSingleObject(thread, 5000);
            CloseHandle(thread);
        }
    }
    VirtualFreeEx(clock.info.hProcess, text, 0, MEM_RELEASE);
}

// A copy of clock.exe in a folder with a DLL beside it, where a planted one would lie. Loaded
// by name, Windows would look there first; the clock has it look in System32 alone.
void dllSearchCase(const std::wstring& exe, Checks& checks) {
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW(L"dllsearch", MAX_PATH, full, nullptr);
    const std::wstring folder = full;
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\clock.exe";
    const std::wstring planted = folder + L"\\planted.dll";
    checks.expect("clock.exe copied", CopyFileW(exe.c_str(), copy.c_str(), FALSE) != FALSE,
                  "copied", "error " + std::to_string(GetLastError()));
    checks.expect("a DLL beside it", CopyFileW(readerDll.c_str(), planted.c_str(), FALSE) != FALSE,
                  "copied", "error " + std::to_string(GetLastError()));
    HeldClock held;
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
}

// What MSAA reports for a control, read from this process as a screen reader reads it.
struct Accessible {
    bool found = false;
    std::wstring name;
    std::wstring description;
    long state = 0;
};

Accessible accessibleOf(HWND control) {
    Accessible seen;
    IAccessible* object = nullptr;
    // __uuidof: the import library's IID_IAccessible is oleacc.dll's exported data, which a
    // reference without dllimport gets the address of the import thunk for.
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
        !object) {
        return seen;
    }
    seen.found = true;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(self, &text)) && text) seen.name = text;
    SysFreeString(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accDescription(self, &text)) && text) seen.description = text;
    SysFreeString(text);
    VARIANT state{};
    if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4) seen.state = state.lVal;
    object->Release();
    return seen;
}

void accessCase(const std::wstring& exe, Checks& checks) {
    HeldClock held;
    Clock clock;
    const HWND form1 = start(exe, kStartSecond, clock, held, checks);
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

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // UTF-8 as it is, lines ending in \n
    setvbuf(stdout, nullptr, _IONBF, 0);
    // Brings up Wine's desktop process, as any window would, and stays. Wine closes a desktop
    // that no process has used for a moment; the next test would start a new desktop process,
    // which holds that test's output open and so its end in CTest's eyes.
    if (argc == 2 && std::wstring_view(argv[1]) == L"desktop") {
        if (!GetDesktopWindow()) return 1;
        std::printf("up\n");
        Sleep(INFINITE);
    }
    const std::map<std::wstring, void (*)(const std::wstring&, Checks&)> cases{
        {L"run", runCase},
        {L"scaled", scaledCase},
        {L"doubled", doubledCase},
        {L"selfend", selfEndCase},
        {L"credit", creditCase},
        {L"close", closeCase},
        {L"dllsearch", dllSearchCase},
        {L"access", accessCase}};
    const auto found = argc == 3 || argc == 5 ? cases.find(argv[1]) : cases.end();
    if (found == cases.end()) {
        std::printf(
            "usage: probe run|scaled|doubled|selfend|credit|close|dllsearch|access CLOCK_EXE\n"
            "             [MENU_READER_DLL PICTURE_DIR]\n"
            "       probe desktop\n");
        return 2;
    }
    if (argc == 5) {
        wchar_t full[MAX_PATH] = {};
        GetFullPathNameW(argv[3], MAX_PATH, full, nullptr);
        readerDll = full;
        pictureDir = argv[4];
    }
    wchar_t name[MAX_PATH] = {};
    GetEnvironmentVariableW(L"FAKETIME_TIMESTAMP_FILE", name, MAX_PATH);
    heldFile = name;
    if (heldFile.empty() || heldFile.find_first_of(L"/\\") != std::wstring::npos) {
        std::printf("run through probe.sh: FAKETIME_TIMESTAMP_FILE must name a file, no folder\n");
        return 2;
    }
    becomeDpiAware();
    // For WIC, which decodes the pictures, and the accessible objects.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    Checks checks;
    found->second(argv[2], checks);
    return checks.finish();
}
