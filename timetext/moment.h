#pragma once

namespace timetext {

// One local calendar date and time of day, to the whole second.
struct Moment {
    int year = 0;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    friend bool operator==(const Moment&, const Moment&) = default;
};

}  // namespace timetext
