/*
 * Runs handlers for the backend and turns what they throw into the end of the run. Events enter
 * through deliver or deliverNested; guarded catches at the outer edge, and endRun or fail records
 * the end before telling the backend. The state below is shared by the whole program and has no
 * locking, so calls must not overlap across threads.
 */
#include "platform/layer.h"

#include <utility>

#include "platform/status.h"
#include "platform/window.h"

namespace platform {

namespace {

// Not owned: the caller of installBackend keeps the backend alive while it is installed.
Backend* installed = nullptr;
bool ended = false;
int endStatus = 0;
int depth = 0;  // handlers running: the outer one and those delivered inside it

void endRun(int exitStatus) {
    ended = true;
    endStatus = exitStatus;
    installed->endRun(exitStatus);
}

void fail(std::exception_ptr error, std::string_view window) {
    ended = true;  // nothing runs while the report is up
    installed->reportError(untrappedErrorText(std::move(error), window));
    endRun(kErrorExitStatus);
}

// Whatever a handler throws ends here: nothing may unwind into the toolkit's event loop.
template <class Body>
void guarded(std::string_view window, Body&& body) {
    // Leaves scope before a catch block runs, so a handler that threw no longer counts in depth
    // while its error is reported.
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    };
    try {
        Depth running;
        body();
    } catch (const EndRun&) {
        // Caught ahead of the catch-all, which would report a normal quit as an error.
        endRun(0);
    } catch (...) {
        fail(std::current_exception(), window);
    }
}

}  // namespace

std::string untrappedErrorText(std::exception_ptr error, std::string_view window) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const RuntimeError& runtimeError) {
        return describe(runtimeError);
    } catch (...) {
        // Not one of ours: nothing tells what failed but the window whose code was running.
        return describe(RuntimeError(kUnexpected, std::string(window), "Window"));
    }
}

void failUntrapped(std::exception_ptr error, std::string_view window) {
    // Keeps a second error from opening another report, and fail from using a null backend.
    if (ended || installed == nullptr) return;
    fail(std::move(error), window);
}

void installBackend(Backend* backend) {
    installed = backend;
    ended = false;
    depth = 0;
}

Backend& currentBackend() {
    return *installed;
}

bool runEnded() {
    return ended;
}

void deliver(Handler handler, Window& window) {
    if (ended || handler == nullptr) return;
    guarded(window.name(), [&] { handler(window); });
}

void deliverNested(Handler handler, Window& window) {
    if (handler == nullptr) return;
    // Run bare, so an exception passes through the text change into the outer handler: a quit in
    // onHiddenFieldChanged ends onTick too.
    if (depth > 0) {
        handler(window);
    } else {
        deliver(handler, window);
    }
}

bool showStartupWindow(const WindowDef& definition, std::unique_ptr<Form>& form) {
    guarded(definition.name, [&] {
        form = createForm(definition);
        form->show();
    });
    return !ended;
}

int runProgram(Backend& backend, const WindowDef& startup, const std::function<int()>& eventLoop) {
    installBackend(&backend);
    int status = 0;
    {
        // This scope destroys the window while its backend is still installed.
        std::unique_ptr<Form> form;
        status = showStartupWindow(startup, form) ? eventLoop() : endStatus;
    }
    installBackend(nullptr);
    return status;
}

Handler findHandler(const WindowDef& definition, std::string_view control, Event event) {
    for (const Binding& binding : definition.bindings) {
        if (binding.control == control && binding.event == event) return binding.handler;
    }
    return nullptr;
}

Status resourcesFound(const WindowDef& definition,
                      const std::function<bool(Resource, std::string_view)>& carried) {
    if (!definition.icon.empty() && !carried(Resource::Icon, definition.icon)) {
        return kResourceNotFound;
    }
    for (const ControlDef& control : definition.controls) {
        // Unlike an empty icon name, an empty picture name is still looked up.
        if (control.kind == ControlKind::Image && !carried(Resource::Picture, control.picture)) {
            return kResourceNotFound;
        }
    }
    return kOk;
}

}  // namespace platform
