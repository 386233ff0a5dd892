#pragma once

// What the program keeps beyond its windows, for as long as it runs: the About window object,
// made by the first About command. A test's run of the program holds one of these, made after
// its backend and so ended before it, and the next test starts with none.

#include "about/about_window.h"

class ProgramState {
  public:
    ProgramState() = default;
    ~ProgramState() { about::aboutWindow.reset(); }
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;
};
