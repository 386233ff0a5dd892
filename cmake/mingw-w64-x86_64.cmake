# Cross-builds 64-bit Windows programs with Debian's mingw-w64 and runs them, tests included,
# under Wine. The win32 thread model: the posix one links winpthreads into every program, with
# imports of thread control and SetSystemTime that the clock never calls. Its steady_clock
# reads the wall clock, so the backend keeps its own monotonic one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CLOCK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CLOCK_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${CLOCK_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${CLOCK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CLOCK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program built here, of any build type, the tests too, is hardened as clock.exe is.
# The windows preset adds the release's flags for size (a tick costs microseconds either way;
# bench/README.md has the sizes):
# - -Os, and each function and datum in a section of its own, which --gc-sections drops unused;
# - -flto=auto at the link, also for programs whose own code is not LTO but links libraries
#   that are;
# - -fno-function-sections at the link: its code is 2 KB larger with a section per function.
# Here: the stack protector, and the source and build folders mapped out of the debug info, so
# that the same sources give the same files from any folder (the build folder last: it lies
# inside the source folder, and the last match wins).
set(clock_compile_flags "-fstack-protector-strong -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
string(APPEND clock_compile_flags " -ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
set(CMAKE_CXX_FLAGS_INIT "${clock_compile_flags}")
# The runtime linked in, so that the programs need only the DLLs Windows ships; libssp, for
# the stack guard's failure path, comes in statically with it. No time stamp in the header;
# ASLR with 64-bit entropy, DEP, and no compatibility shims for Remote Desktop sessions.
set(clock_link_flags "-static -static-libgcc -static-libstdc++ -fstack-protector-strong")
string(APPEND clock_link_flags
       " -Wl,--no-insert-timestamp,--dynamicbase,--high-entropy-va,--nxcompat,--tsaware")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${clock_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${clock_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${clock_link_flags}")

# wine64 itself: the "wine" wrapper nags about a missing 32-bit Wine, which we do not need.
find_program(CLOCK_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(CLOCK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CLOCK_WINE})
endif()
