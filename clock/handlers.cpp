#include <array>
#include <string>
#include <string_view>

#include "clock/clock_window.h"
#include "timetext/timetext.h"

namespace clockwindow {

void onTick(platform::Window& form) {
    std::optional<timetext::Moment>& lastTick = form.fields<Form1Fields>().lastTick;
    lastTick = timetext::readNow();
    form.textBox(kDateBox).setText(timetext::formatMoment(*lastTick, "dd.mm.yy"));
    form.textBox(kTimeBox).setText(timetext::formatMoment(*lastTick, "hh:mm:ss"));
    // Delivers the change of the hidden box: the stop rule runs before this returns.
    form.textBox(kHiddenBox).setText(timetext::formatMoment(*lastTick, "hh:mm:ss"));
}

void onHiddenFieldChanged(platform::Window& form) {
    constexpr std::array<std::string_view, 4> probes{"hh:mm:15", "hh:mm:30", "hh:mm:45",
                                                     "hh:mm:00"};
    for (std::string_view probe : probes) {
        // A fresh reading and a fresh read of the field for every probe.
        const timetext::Moment reading = timetext::readNow();
        std::string shown;
        form.textBox(kHiddenBox).getText(shown);
        if (timetext::formatMoment(reading, probe) == shown) endProgram();
    }
}

void onExitCommand(platform::Window&) {
    endProgram();
}

void endProgram() {
    platform::quitProgram();
}

}  // namespace clockwindow
