// Linked into every program of a sanitizer build; an ASAN_OPTIONS given at run time still wins.
//
// GCC 12's runtime intercepts __tls_get_addr and, when a thread-local block of a loaded library
// happens to start 16 bytes into a page, takes the two words before it for a header that glibc
// dropped long ago. The block is then recorded with a garbage address and length, and
// LeakSanitizer's scan at exit crashes on it ("Tracer caught signal 11") after a run that
// passed: 26 of 400 runs of the widget tests on a busy machine. Without the interception those
// blocks are plain heap blocks, found through the thread that owns them like any other.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
