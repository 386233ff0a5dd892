// Where clock.exe may load DLLs from.
#pragma once

namespace platform::win32 {

// From now on, DLLs loaded by name come from System32 alone, never from the program's folder
// or the current one, where a planted DLL could wait. Where Windows lacks the call, only the
// current folder leaves the search. Called at the program's first instruction.
void limitDllSearchToSystem();

}  // namespace platform::win32
