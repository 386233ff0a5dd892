#pragma once

// What the layer offers backends and main: installing a backend, starting the run, and running
// handlers. The decisions every backend shares are in layout.h, faces.h and tick_schedule.h.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/definition.h"
#include "platform/status.h"
#include "platform/window.h"

namespace platform {

// The backend that createForm uses; set once by main (or by a test) before any window exists.
void installBackend(Backend* backend);
// The backend installed; createForm asks it for a window.
Backend& currentBackend();

// Builds and shows the start-up window as a handler would; false if that ended the run.
bool showStartupWindow(const WindowDef& definition, std::unique_ptr<Form>& form);

// A main's whole run: the backend installed, the start-up window shown and the event loop run,
// then the backend uninstalled. The loop's exit status, or the status that ended the run while
// the window was being shown (which the loop would never see).
int runProgram(Backend& backend, const WindowDef& startup, const std::function<int()>& eventLoop);

// Runs a handler as the event loop does: quitProgram inside it ends the run with status 0, an
// untrapped error is reported and ends it with kErrorExitStatus. After the end, no handler runs.
void deliver(Handler handler, Window& window);

// Runs a handler for an event that comes inside another one (a text set by a tick), so that
// what leaves it leaves the outer handler too; outside any handler, as deliver.
void deliverNested(Handler handler, Window& window);

// An error that reached the backend outside any handler, of whatever type: reported as one from
// a handler of that window would be, and the run ends. Nothing happens once the run has ended.
void failUntrapped(std::exception_ptr error, std::string_view window);

bool runEnded();

// What quitProgram throws: the handler that ran it ends, and the run with status 0.
struct EndRun {};

inline constexpr int kErrorExitStatus = 1;

// The text the user is shown for an untrapped error thrown while a handler of that window ran:
// a run-time error as it is, anything else as an unexpected failure of the window.
std::string untrappedErrorText(std::exception_ptr error, std::string_view window);

// Looks up a binding of a window definition; nullptr when the event is not handled.
Handler findHandler(const WindowDef& definition, std::string_view control, Event event);

// Whether the program carries the icon and every picture a definition names, by the backend's
// own look-up; kResourceNotFound if one is missing.
enum class Resource { Icon, Picture };
Status resourcesFound(const WindowDef& definition,
                      const std::function<bool(Resource, std::string_view)>& carried);

}  // namespace platform
