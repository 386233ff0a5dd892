#pragma once

// What a backend implements for the layer; the layer's services to it are in layer.h.

#include <memory>
#include <string>

#include "platform/definition.h"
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

}  // namespace platform
