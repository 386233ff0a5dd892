// Linked into every program of a sanitizer build; options given at run time (ASAN_OPTIONS,
// LSAN_OPTIONS, UBSAN_OPTIONS) still win.
//
// A finding ends the program at once, with a stack; leaks are looked for at exit, but not those
// of the system libraries that Qt loads (the suppressions). libfaketime is preloaded before the
// runtime by the tests that hold the clock, hence no check of the link order.
//
// GCC 12's runtime intercepts __tls_get_addr and, when a thread-local block of a loaded library
// happens to start 16 bytes into a page, takes the two words before it for a header that glibc
// dropped long ago. The block is then recorded with a garbage address and length, and
// LeakSanitizer's scan at exit crashes on it ("Tracer caught signal 11") after a run that
// passed: 26 of 400 runs of the widget tests on a busy machine. Without the interception those
// blocks are plain heap blocks, found through the thread that owns them like any other.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=1:verify_asan_link_order=0:intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_options() {
    return "suppressions=" CLOCK_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
