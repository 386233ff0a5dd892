// clock.exe's first instruction: a TLS callback, which the loader runs once the imports (all
// KnownDLLs) are bound and before the entry point, so before the C runtime's start-up and every
// constructor. Nothing of ours or of the runtime has loaded a DLL yet.
#include <intrin.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/win32/dll_search.h"

// libssp's, which its constructor seeds from the crypto provider (CryptAcquireContextA): that
// loads rsaenh and the DLLs it imports in the default search order, the exe's folder first, and
// where the search cannot be limited (Windows 7 without KB2533623) it still would, after us.
// That constructor leaves a guard already set alone.
extern "C" void* __stack_chk_guard;  // NOLINT(bugprone-reserved-identifier): libssp's own

namespace {

std::uint64_t mixed(std::uint64_t value) {  // splitmix64's finaliser
    value = (value ^ (value >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27U)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31U);
}

// The guard from what loads nothing, as Windows seeds its own /GS cookie: the clocks, the
// thread and where ASLR put the stack and the image. Not protected itself: the guard changes
// while it runs.
__attribute__((no_stack_protector)) void NTAPI onProcessStart(PVOID image, DWORD reason, PVOID) {
    if (reason != DLL_PROCESS_ATTACH) return;
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    std::uint64_t seed = mixed(__rdtsc() ^ static_cast<std::uint64_t>(counter.QuadPart));
    seed = mixed(seed ^ (std::uint64_t{now.dwHighDateTime} << 32U) ^ now.dwLowDateTime);
    seed = mixed(seed ^ GetCurrentThreadId() ^ reinterpret_cast<std::uintptr_t>(&counter));
    seed = mixed(seed ^ reinterpret_cast<std::uintptr_t>(image));
    if (seed == 0) seed = 1;  // 0 is "not set yet" to libssp
    static_assert(sizeof __stack_chk_guard == sizeof seed);
    std::memcpy(&__stack_chk_guard, &seed, sizeof seed);
    platform::win32::limitDllSearchToSystem();
}

// Before the C runtime's own callbacks (.CRT$XLC on; .CRT$XLA starts the list): the linker
// sorts these sections by name.
[[gnu::used, gnu::section(".CRT$XLB")]] const PIMAGE_TLS_CALLBACK firstInstruction = onProcessStart;

}  // namespace
