// The system's clock and the zone of TZ or /etc/localtime, through the C library.
#include <ctime>

#include "timetext/system_clock.h"
#include "timetext/timetext.h"

namespace timetext {

std::chrono::system_clock::time_point systemNow() {
    return std::chrono::system_clock::now();
}

std::chrono::sys_seconds systemSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::chrono::sys_seconds(std::chrono::seconds(now.tv_sec));
}

Moment localMomentOf(std::chrono::sys_seconds instant) {
    const std::time_t t = instant.time_since_epoch().count();
    std::tm local{};
    // localtime_r keeps the zone it first read for the whole run; tzset reads /etc/localtime
    // again, only when the file changed (one stat), so that a zone the user changes shows at
    // the next tick. A TZ in the environment still wins.
    tzset();
    localtime_r(&t, &local);
    return Moment{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace timetext
