/*
 * Finds the DPI of the system or of a window, and sizes window frames, system metrics and the
 * message font for a given DPI. Each function tries its per-DPI call in user32 first and falls
 * back on older calls where that is missing. systemDpi() is the common base: windowDpi ends in it,
 * and the metric and font fallbacks scale by dpi over its result.
 */
#include "platform/win32/dpi.h"

#include "platform/win32/handles.h"

namespace platform::win32 {

namespace {

template <class Function>
Function user32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return nullptr;
    // Through a generic function pointer: GetProcAddress does not know the real type.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

using GetDpiForSystemFn = UINT(WINAPI*)();
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

}  // namespace

UINT systemDpi() {
    // Static, so the lookup runs once, on the first call, and a null result is kept too.
    static const auto getDpiForSystem = user32Function<GetDpiForSystemFn>("GetDpiForSystem");
    if (getDpiForSystem) return getDpiForSystem();
    WindowDc screen(nullptr);
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT windowDpi(HWND window) {
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow) {
        // Zero means failure, as for an invalid window handle; the system DPI then stands in.
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    }
    return systemDpi();
}

bool adjustWindowRect(RECT& rect, DWORD style, bool hasMenu, DWORD exStyle, UINT dpi) {
    static const auto adjustForDpi =
        user32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    if (adjustForDpi) return adjustForDpi(&rect, style, hasMenu, exStyle, dpi) != FALSE;
    // This call takes no DPI, so dpi has no effect on this path.
    return AdjustWindowRectEx(&rect, style, hasMenu, exStyle) != FALSE;
}

int systemMetric(int index, UINT dpi) {
    static const auto metricForDpi =
        user32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (metricForDpi) return metricForDpi(index, dpi);
    // A metric of 17 at a system DPI of 96 becomes 26 at 144: MulDiv rounds 25.5 up.
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(systemDpi()));
}

bool messageFont(LOGFONTW& font, UINT dpi) {
    static const auto parametersForDpi =
        user32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // A per-DPI call that fails also falls through to the older one; font is left untouched when
    // the result is false.
    if (parametersForDpi &&
        parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        font = metrics.lfMessageFont;
        return true;
    }
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
    font = metrics.lfMessageFont;
    // Given for the system DPI.
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi()));
    return true;
}

}  // namespace platform::win32
