// Preloaded into the clock by the Wayland leak test: a block allocated at start-up that nothing
// points to, which the sanitizer build's leak check must find however the program ends.
#include <cstdint>
#include <cstdlib>

// The block's address, kept only in a form the leak check does not take for a pointer; seen
// from outside, so that the allocation stays.
extern "C" {
std::uintptr_t clockPlantedLeak = 0;
}

namespace {
[[gnu::constructor]] void plantLeak() {
    clockPlantedLeak = ~reinterpret_cast<std::uintptr_t>(std::malloc(48));
}
}  // namespace
