#pragma once

// What assistive technology sees of our windows on Qt.

namespace platform::qt {

// Once for the program: our windows' own accessible interfaces, and hidden controls kept out of
// what assistive technology hears. A second call finds them installed already.
void installAccessibility();

}  // namespace platform::qt
