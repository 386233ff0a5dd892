#pragma once

#include <chrono>

namespace platform::win32 {

// A clock that setting the system time does not move: the performance counter. The C++
// library of the win32 thread model reads its steady_clock off the wall clock.
struct MonotonicClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<MonotonicClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept;
};

}  // namespace platform::win32
