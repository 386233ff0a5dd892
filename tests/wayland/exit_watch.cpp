// Preloaded into the clock by the Wayland tests: one line on standard error when the process's
// exit handlers run, as they do at exit(), and not at the early end that skips Qt's teardown.
#include <unistd.h>

namespace {
[[gnu::destructor]] void sayExitHandlersRan() {
    constexpr char line[] = "clock: exit handlers ran\n";
    if (write(STDERR_FILENO, line, sizeof line - 1) < 0) return;  // nothing else to tell
}
}  // namespace
