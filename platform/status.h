#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The result of an operation on a window or control; failures have the top bit set, as on COM.
struct Status {
    std::uint32_t code = 0;

    constexpr bool failed() const { return (code & 0x80000000u) != 0; }
    friend constexpr bool operator==(Status, Status) = default;
};

inline constexpr Status kOk{0};
inline constexpr Status kFail{0x80004005u};           // unspecified failure
inline constexpr Status kNoSuchControl{0x800A01A8u};  // "object required"
inline constexpr Status kUnexpected{0x8000FFFFu};
// What every operation on a control or window returns once the user has closed that window.
inline constexpr Status kDisconnected{0x80010108u};  // RPC_E_DISCONNECTED
// A picture or icon that a definition names and the program does not carry.
inline constexpr Status kResourceNotFound{0x80070716u};  // ERROR_RESOURCE_NAME_NOT_FOUND

// A failing status turned into an error: which status, on which object, through which interface.
class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(Status status, std::string object, std::string interfaceName);

    Status status() const { return status_; }
    const std::string& object() const { return object_; }
    const std::string& interfaceName() const { return interfaceName_; }

  private:
    Status status_;
    std::string object_;
    std::string interfaceName_;
};

// Throws RuntimeError for a failing status.
void check(Status status, std::string_view object, std::string_view interfaceName);

// The text the user is shown for an untrapped error.
std::string describe(const RuntimeError& error);

}  // namespace platform
