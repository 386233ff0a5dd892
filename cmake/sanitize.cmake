# CLOCK_SANITIZE: the whole build under AddressSanitizer and UndefinedBehaviorSanitizer, and all
# that follows from it.
option(CLOCK_SANITIZE "Build under AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# The checks over the whole build run in the plain build only: valgrind and the sanitizers don't
# mix, and clang-tidy and the Debian package need but one build.
set(CLOCK_WHOLE_BUILD_CHECKS ON)
if(NOT CLOCK_SANITIZE)
  return()
endif()
set(CLOCK_WHOLE_BUILD_CHECKS OFF)

add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# Every program of the build carries the runtimes' defaults, wherever it is started from.
add_library(sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp)
target_compile_definitions(sanitizer_defaults
                           PRIVATE CLOCK_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
link_libraries(sanitizer_defaults)
