#pragma once

// What a backend gives the layer; only backends, main and tests include this.

#include <memory>
#include <string>

#include "platform/definition.h"
#include "platform/status.h"
#include "platform/window.h"

namespace platform {

class Backend {
  public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<Form> createForm(const WindowDef& definition) = 0;
    // Shows the user an untrapped error, modally.
    virtual void reportError(const std::string& message) = 0;
    // Every window closes at once and the event loop ends with this exit status.
    virtual void endRun(int exitStatus) = 0;
};

// The backend that createForm uses; set once by main (or by a test) before any window exists.
void installBackend(Backend* backend);

// Runs a handler as the event loop does: quitProgram inside it ends the run with status 0, an
// untrapped error is reported and ends it with kErrorExitStatus. After the end, no handler runs.
void dispatch(Handler handler, Window& window);

// Runs a handler for an event raised inside another one (a text set by a tick), so that what
// leaves it leaves the outer handler too; outside any handler it dispatches.
void raise(Handler handler, Window& window);

bool runEnded();

inline constexpr int kErrorExitStatus = 1;

// Builds and shows the start-up window as a handler would; false if that ended the run.
bool showStartupWindow(const WindowDef& definition, std::unique_ptr<Form>& form);

// The control of that name in a backend's table of them; an unknown name is a run-time error of
// the handler that asked.
template <class Controls>
auto& controlNamed(Controls& controls, std::string_view name) {
    const auto found = controls.find(name);
    if (found == controls.end()) throw RuntimeError(kNoSuchControl, std::string(name), "Window");
    return *found->second;
}

// Looks up a binding of a window definition; nullptr when the event is not handled.
Handler findHandler(const WindowDef& definition, std::string_view control, Event event);

}  // namespace platform
