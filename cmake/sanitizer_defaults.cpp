// Linked into every program of a sanitizer build; options given at run time (ASAN_OPTIONS,
// LSAN_OPTIONS, UBSAN_OPTIONS) still win.
// - A finding ends the program at once, with a stack.
// - Leaks are looked for at exit (on Wayland just before the program's early end), but not those
//   of the system libraries Qt loads (lsan.supp).
// - No check of the link order: the tests that hold the clock preload libfaketime before it.
// - No interception of __tls_get_addr: GCC 12's runtime takes the two words before a loaded
//   library's thread-local block that starts 16 bytes into a page for a header glibc no longer
//   writes, and LeakSanitizer's scan at exit crashes on what it recorded ("Tracer caught signal
//   11") after a run that passed (26 of 400 widget test runs on a busy machine). Without it
//   those blocks are heap blocks, found through their thread like any other.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=1:verify_asan_link_order=0:intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_options() {
    return "suppressions=" CLOCK_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
