#include "platform/win32/monotonic.h"

#include <windows.h>

namespace platform::win32 {

MonotonicClock::time_point MonotonicClock::now() noexcept {
    // Windows XP and later always have the counter; its rate is fixed at boot.
    static const LONGLONG perSecond = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }();
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    // Whole seconds and the rest apart, so that the product does not overflow.
    constexpr LONGLONG kNanosPerSecond = 1'000'000'000;
    const LONGLONG seconds = count.QuadPart / perSecond;
    const LONGLONG rest = count.QuadPart % perSecond;
    return time_point(duration(seconds * kNanosPerSecond + rest * kNanosPerSecond / perSecond));
}

}  // namespace platform::win32
