#pragma once

// What a backend implements for the layer; the layer's services to it are in layer.h.

#include <memory>
#include <string>
#include <string_view>

#include "platform/definition.h"
#include "platform/window.h"

namespace platform {

// The title of the box that reports an untrapped error: the program's name as its menu entry
// and its version resource give it.
inline constexpr std::string_view kErrorBoxTitle = "Clock";

class Backend {
  public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<Form> createForm(const WindowDef& definition) = 0;
    // Shows the user an untrapped error, modally, with every timer stopped first: no tick runs
    // under the box, whose own loop would otherwise deliver them.
    void reportError(const std::string& message) {
        stopTimers();
        showError(kErrorBoxTitle, message);
    }
    // Every window closes at once and the event loop ends with this exit status.
    virtual void endRun(int exitStatus) = 0;

    // The toolkit's own parts of reportError. For good: no timer of any window ticks again.
    virtual void stopTimers() = 0;
    virtual void showError(std::string_view title, const std::string& message) = 0;
};

}  // namespace platform
