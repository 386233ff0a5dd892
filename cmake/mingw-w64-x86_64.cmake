# Cross-builds 64-bit Windows programs with Debian's mingw-w64 (posix thread model) and runs
# them, tests included, under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CLOCK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CLOCK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CLOCK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CLOCK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CLOCK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime linked in, so that the programs need only the DLLs Windows ships.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# wine64 itself: the "wine" wrapper nags about a missing 32-bit Wine, which we do not need.
find_program(CLOCK_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(CLOCK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CLOCK_WINE})
endif()
