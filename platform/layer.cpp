#include "platform/layer.h"

#include <utility>

#include "platform/status.h"
#include "platform/window.h"
#include "timetext/timetext.h"

namespace platform {

namespace {

struct ProgramEnd {};

Backend* installed = nullptr;
bool ended = false;
int endStatus = 0;
int depth = 0;  // handlers running: the outer one and those raised inside it
WallClock wallClock;

// "0x" and eight upper-case digits. By hand: on Windows a printf would bring in its whole
// formatter, floating point and all, for this one line.
std::string hex(Status status) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto code = static_cast<unsigned>(status.code);
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(code >> shift) & 0xFU];
    return text;
}

void endWith(int exitStatus) {
    ended = true;
    endStatus = exitStatus;
    installed->endRun(exitStatus);
}

void fail(std::exception_ptr error, std::string_view window) {
    ended = true;  // nothing runs while the report is up
    installed->reportError(untrappedErrorText(std::move(error), window));
    endWith(kErrorExitStatus);
}

// Whatever a handler throws ends here: nothing may unwind into the toolkit's event loop.
template <class Body>
void guarded(std::string_view window, Body&& body) {
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    };
    try {
        Depth running;
        body();
    } catch (const ProgramEnd&) {
        endWith(0);
    } catch (...) {
        fail(std::current_exception(), window);
    }
}

}  // namespace

RuntimeError::RuntimeError(Status status, std::string object, std::string interfaceName)
    : std::runtime_error("run-time error " + hex(status) + " on " + object + " (" + interfaceName +
                         ")"),
      status_(status),
      object_(std::move(object)),
      interfaceName_(std::move(interfaceName)) {}

void check(Status status, std::string_view object, std::string_view interfaceName) {
    if (status.failed())
        throw RuntimeError(status, std::string(object), std::string(interfaceName));
}

std::string describe(const RuntimeError& error) {
    return "Run-time error " + hex(error.status()) + "\nObject: " + error.object() +
           "\nInterface: " + error.interfaceName();
}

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
    if (ended || installed == nullptr) return;
    fail(std::move(error), window);
}

void installBackend(Backend* backend) {
    installed = backend;
    ended = false;
    depth = 0;
}

bool runEnded() {
    return ended;
}

std::unique_ptr<Form> createForm(const WindowDef& definition) {
    return installed->createForm(definition);
}

void quitProgram() {
    throw ProgramEnd{};
}

void dispatch(Handler handler, Window& window) {
    if (ended || handler == nullptr) return;
    guarded(window.name(), [&] { handler(window); });
}

void raise(Handler handler, Window& window) {
    if (handler == nullptr) return;
    if (depth > 0) {
        handler(window);
    } else {
        dispatch(handler, window);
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

WallClock setWallClock(WallClock clock) {
    return std::exchange(wallClock, std::move(clock));
}

std::chrono::system_clock::time_point wallClockNow() {
    // The clock the tick reads, so that a tick due past a second finds that second there.
    return wallClock ? wallClock() : timetext::systemNow();
}

}  // namespace platform
