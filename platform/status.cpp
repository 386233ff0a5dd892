#include "platform/status.h"

#include <utility>

namespace platform {

namespace {

// "0x" and eight upper-case digits. By hand: on Windows a printf would bring in its whole
// formatter, floating point and all, for this one line.
std::string hex(Status status) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto code = static_cast<unsigned>(status.code);
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(code >> shift) & 0xFU];
    return text;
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

}  // namespace platform
