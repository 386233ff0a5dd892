#include "refusal.h"

#include <cstring>
#include <vector>

namespace probe {

namespace {

// x86-64 machine code, little by little.
class Code {
  public:
    void bytes(std::initializer_list<unsigned char> list) { code_.insert(code_.end(), list); }
    void quad(ULONG_PTR value) {
        // Least significant byte first, as the processor reads an immediate: 0x1122 goes out as 22
        // 11 and six zero bytes.
        for (int i = 0; i < 8; ++i) code_.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    void movRax(ULONG_PTR value) {  // mov rax, imm64
        bytes({0x48, 0xB8});
        quad(value);
    }
    // A short jump (opcode) to a label placed later; its place, for place().
    std::size_t jumpForward(unsigned char opcode) {
        // The zero holds the displacement's place until place() fills it in. The size returned is
        // the offset just past the jump, from which the processor counts.
        bytes({opcode, 0});
        return code_.size();
    }
    void place(std::size_t jump) {
        // In timerStub the jump ends at 6 and its label falls at 22, so byte 5 becomes 16. The
        // displacement is one signed byte: a label more than 127 bytes on would turn into a jump
        // backwards.
        code_[jump - 1] = static_cast<unsigned char>(code_.size() - jump);
    }
    void count(ULONG_PTR counter) {
        movRax(counter);
        // Locked, as several threads may call through the slot at once. Only rax and the flags
        // change, which the x64 calling convention leaves free, so the arguments still reach the
        // real function intact.
        bytes({0xF0, 0xFF, 0x00});  // lock inc dword [rax]
    }
    // Returns 0 (NULL), as the system does for what it lacks.
    void refuse() { bytes({0x31, 0xC0, 0xC3}); }  // xor eax, eax; ret
    void jumpTo(ULONG_PTR function) {
        movRax(function);
        // A jump, not a call: the return address and any stack arguments stay where the caller put
        // them, and the real function returns straight to the caller.
        bytes({0xFF, 0xE0});  // jmp rax
    }
    const std::vector<unsigned char>& code() const { return code_; }

  private:
    std::vector<unsigned char> code_;
};

// The text needs at least eight characters. Copied as they lie in memory, they compare equal to a
// register-sized read of the same characters.
ULONG_PTR eightChars(const char* text) {
    ULONG_PTR value = 0;
    std::memcpy(&value, text, 8);
    return value;
}

// CreateWaitableTimerExW(attributes, name, flags in r8d, access), counting the refused and the
// given ones.
Code timerStub(bool all, ULONG_PTR refused, ULONG_PTR given, ULONG_PTR real) {
    Code code;
    std::size_t pass = 0;
    // With all set there is no test and no jump, so every call is refused and the code that counts
    // and forwards is never reached.
    if (!all) {
        code.bytes({0x41, 0xF6, 0xC0, 0x02});  // test r8b, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
        pass = code.jumpForward(0x74);         // jz pass
    }
    code.count(refused);
    code.refuse();
    if (!all) code.place(pass);
    code.count(given);
    code.jumpTo(real);
    return code;
}

// GetProcAddress(module, name in rdx): a name, not an ordinal, that begins with those 16
// characters ("GetSystemTimePre").
Code procedureStub(const char* begins, ULONG_PTR counter, ULONG_PTR real) {
    Code code;
    code.bytes({0x48, 0x81, 0xFA, 0xFF, 0xFF, 0x00, 0x00});  // cmp rdx, 0xFFFF
    const std::size_t ordinal = code.jumpForward(0x76);      // jbe pass
    code.movRax(eightChars(begins));
    code.bytes({0x48, 0x39, 0x02});                    // cmp [rdx], rax
    const std::size_t other = code.jumpForward(0x75);  // jne pass
    code.movRax(eightChars(begins + 8));
    code.bytes({0x48, 0x39, 0x42, 0x08});               // cmp [rdx+8], rax
    const std::size_t other2 = code.jumpForward(0x75);  // jne pass
    code.count(counter);
    code.refuse();
    code.place(ordinal);
    code.place(other);
    code.place(other2);
    code.jumpTo(real);
    return code;
}

// LoadLibraryExW(name, file, flags in r8d): with a LOAD_LIBRARY_SEARCH_* flag, null and
// ERROR_INVALID_PARAMETER, as Windows 7 answers a flag it does not know.
Code searchFlagsStub(ULONG_PTR counter, ULONG_PTR real) {
    Code code;
    code.bytes({0x41, 0xF7, 0xC0, 0x00, 0x1F, 0x00, 0x00});  // test r8d, LOAD_LIBRARY_SEARCH_*
    const std::size_t pass = code.jumpForward(0x74);         // jz pass
    code.count(counter);
    // mov dword gs:[0x68], ERROR_INVALID_PARAMETER: the thread's last error, in its TEB
    code.bytes({0x65, 0xC7, 0x04, 0x25, 0x68, 0x00, 0x00, 0x00, 0x57, 0x00, 0x00, 0x00});
    code.refuse();
    code.place(pass);
    code.jumpTo(real);
    return code;
}

template <class T>
bool readAt(HANDLE process, ULONG_PTR address, T& value) {
    return ReadProcessMemory(process, reinterpret_cast<void*>(address), &value, sizeof value,
                             nullptr) != FALSE;
}

// SetTimer(window, id in rdx, interval, procedure) that arms nothing and answers the id.
Code inertSetTimer() {
    Code code;
    // The id goes back as the result because callers take zero for failure.
    code.bytes({0x48, 0x89, 0xD0, 0xC3});  // mov rax, rdx; ret
    return code;
}

// RegisterWaitForSingleObject refused, as the system answers when it cannot wait.
Code refusedWait(ULONG_PTR counter) {
    Code code;
    code.count(counter);
    code.refuse();
    return code;
}

// The real function, counted on its way.
Code counted(ULONG_PTR counter, ULONG_PTR real) {
    Code code;
    code.count(counter);
    code.jumpTo(real);
    return code;
}

// The address of the import slot of that DLL's function of that name, in the image at base.
ULONG_PTR importSlot(HANDLE process, ULONG_PTR base, const char* library, const char* function) {
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    if (!readAt(process, base, dos) || !readAt(process, base + dos.e_lfanew, nt)) return 0;
    const IMAGE_DATA_DIRECTORY& imports =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (ULONG_PTR at = base + imports.VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR dll{};
        if (!readAt(process, at, dll) || dll.Name == 0) return 0;
        char name[16] = {};
        readAt(process, base + dll.Name, name);
        // The read takes a fixed 16 bytes, whatever the name's length, so the end is set by hand;
        // a library name over 15 characters would never match.
        name[15] = 0;
        if (_stricmp(name, library) != 0) continue;
        for (ULONG_PTR i = 0;; ++i) {
            ULONGLONG entry = 0;
            // The loader overwrites FirstThunk with addresses, while OriginalFirstThunk keeps the
            // names. The two run in parallel, so the name at index 3 belongs to the slot 24 bytes
            // into FirstThunk.
            if (!readAt(process, base + dll.OriginalFirstThunk + i * 8, entry) || entry == 0) break;
            if (entry & IMAGE_ORDINAL_FLAG64) continue;
            char imported[64] = {};
            readAt(process, base + static_cast<ULONG_PTR>(entry) + 2, imported);  // past the hint
            imported[63] = 0;
            if (std::strcmp(imported, function) == 0) return base + dll.FirstThunk + i * 8;
        }
    }
}

// Points the slot at the stub made for the function it holds now; false if it could not.
template <class MakeStub>
bool redirect(HANDLE process, ULONG_PTR slot, ULONG_PTR stubAt, MakeStub makeStub) {
    ULONG_PTR real = 0;
    // A slot of 0 is importSlot's answer for a function not found.
    if (!slot || !readAt(process, slot, real)) return false;
    const Code stub = makeStub(real);
    DWORD was = 0;
    // The stub is written before the slot is changed, so the slot never points at unwritten code.
    if (!WriteProcessMemory(process, reinterpret_cast<void*>(stubAt), stub.code().data(),
                            stub.code().size(), nullptr) ||
        !VirtualProtectEx(process, reinterpret_cast<void*>(slot), 8, PAGE_READWRITE, &was)) {
        return false;
    }
    const bool written =
        WriteProcessMemory(process, reinterpret_cast<void*>(slot), &stubAt, 8, nullptr) != FALSE;
    VirtualProtectEx(process, reinterpret_cast<void*>(slot), 8, was, &was);
    FlushInstructionCache(process, reinterpret_cast<void*>(stubAt), stub.code().size());
    return written;
}

// Writes code into the image, whatever its pages' protection.
bool writeCode(HANDLE process, ULONG_PTR address, unsigned char byte) {
    auto* const at = reinterpret_cast<void*>(address);
    DWORD was = 0;
    if (!VirtualProtectEx(process, at, 1, PAGE_EXECUTE_READWRITE, &was)) return false;
    const bool written = WriteProcessMemory(process, at, &byte, 1, nullptr) != FALSE;
    VirtualProtectEx(process, at, 1, was, &was);
    FlushInstructionCache(process, at, 1);
    return written;
}

}  // namespace

bool FirstCallbackBreak::set(HANDLE process, ULONG_PTR base) {
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    IMAGE_TLS_DIRECTORY64 tls{};
    const IMAGE_DATA_DIRECTORY& directory =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    if (!readAt(process, base, dos) || !readAt(process, base + dos.e_lfanew, nt) ||
        directory.VirtualAddress == 0 || !readAt(process, base + directory.VirtualAddress, tls) ||
        tls.AddressOfCallBacks == 0 || !readAt(process, tls.AddressOfCallBacks, address_) ||
        address_ == 0 || !readAt(process, address_, original_) ||
        !writeCode(process, address_, 0xCC)) {  // int3
        address_ = 0;
    }
    return address_ != 0;
}

bool FirstCallbackBreak::hitBy(const DEBUG_EVENT& event) const {
    return address_ != 0 && reinterpret_cast<ULONG_PTR>(
                                event.u.Exception.ExceptionRecord.ExceptionAddress) == address_;
}

void FirstCallbackBreak::remove(HANDLE process, DWORD rewoundThread) {
    if (address_ == 0) return;
    writeCode(process, address_, original_);
    if (rewoundThread != 0) {
        const HANDLE thread =
            OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, rewoundThread);
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        if (thread && GetThreadContext(thread, &context)) {
            context.Rip = address_;
            SetThreadContext(thread, &context);
        }
        if (thread) CloseHandle(thread);
    }
    address_ = 0;
}

namespace {

constexpr ULONG_PTR kStubSize = 256;
constexpr ULONG_PTR kStubs = 8;  // the counters' block, then one for each stub

// The zone's answer in clock.exe: a DWORD that says whether one is given, its id, and at
// kAnswerAt the answer; the stub after it.
constexpr ULONG_PTR kAnswerAt = 16;
constexpr ULONG_PTR kZoneStubAt = 512;
constexpr ULONG_PTR kZoneBlock = 1024;

// GetDynamicTimeZoneInformation(zone in rcx): the real call, then the given answer copied over
// its answer, and the given id returned.
Code zoneStub(ULONG_PTR block, ULONG_PTR real) {
    Code code;
    code.bytes({0x53, 0x56, 0x57});        // push rbx; push rsi; push rdi
    code.bytes({0x48, 0x83, 0xEC, 0x20});  // sub rsp, 32: the callee's shadow space
    code.bytes({0x48, 0x89, 0xCB});        // mov rbx, rcx
    code.movRax(real);
    code.bytes({0xFF, 0xD0});  // call rax
    code.bytes({0x48, 0xBA});  // mov rdx, block
    code.quad(block);
    code.bytes({0x83, 0x3A, 0x00});                                         // cmp dword [rdx], 0
    const std::size_t none = code.jumpForward(0x74);                        // je done
    code.bytes({0x8B, 0x42, 0x04});                                         // mov eax, [rdx+4]
    code.bytes({0x48, 0x8D, 0x72, static_cast<unsigned char>(kAnswerAt)});  // lea rsi, [rdx+16]
    code.bytes({0x48, 0x89, 0xDF});                                         // mov rdi, rbx
    constexpr DWORD size = sizeof(DYNAMIC_TIME_ZONE_INFORMATION);
    code.bytes({0xB9, size & 0xFF, (size >> 8) & 0xFF, 0, 0});  // mov ecx, size
    code.bytes({0xF3, 0xA4});                                   // rep movsb
    code.place(none);
    code.bytes({0x48, 0x83, 0xC4, 0x20});  // add rsp, 32
    code.bytes({0x5F, 0x5E, 0x5B, 0xC3});  // pop rdi; pop rsi; pop rbx; ret
    return code;
}

}  // namespace

bool RefusingStart::operator()(const std::wstring& exe, const std::wstring& folder, Clock& clock,
                               std::string& why) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        DEBUG_ONLY_THIS_PROCESS, nullptr, folder.c_str(), &startup, &clock.info)) {
        why = "CreateProcessW: error " + std::to_string(GetLastError());
        return false;
    }
    DebugSetProcessKillOnExit(FALSE);
    const HANDLE process = clock.info.hProcess;
    ULONG_PTR base = 0;
    FirstCallbackBreak callbackBreak;
    bool tried = false;
    bool patched = false;
    why = "no loader breakpoint";
    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, 30000)) {
            why = "no debug event: error " + std::to_string(GetLastError());
            break;
        }
        if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
            base = reinterpret_cast<ULONG_PTR>(event.u.CreateProcessInfo.lpBaseOfImage);
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            callbackBreak.set(process, base);
        } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile) {
            CloseHandle(event.u.LoadDll.hFile);
        }
        const bool breakpoint =
            event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
            event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT;
        // The imports are bound at either breakpoint, whichever comes first.
        if (breakpoint && !tried) {
            tried = true;
            patched = patch(process, base, why);
        }
        const bool atCallback = breakpoint && callbackBreak.hitBy(event);
        const bool loaderBreak = breakpoint && !atCallback;
        if (breakpoint) callbackBreak.remove(process, atCallback ? event.dwThreadId : 0);
        const DWORD how = event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT && !breakpoint
                              ? DBG_EXCEPTION_NOT_HANDLED
                              : DBG_CONTINUE;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, how);
        if (loaderBreak || event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) break;
    }
    DebugActiveProcessStop(clock.info.dwProcessId);
    return patched;
}

bool RefusingStart::patch(HANDLE process, ULONG_PTR base, std::string& why) {
    // The counters, then the stubs.
    auto* memory = static_cast<unsigned char*>(VirtualAllocEx(
        process, nullptr, kStubs * kStubSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    counters_ = memory;
    const auto at = reinterpret_cast<ULONG_PTR>(memory);
    if (!memory) {
        why = "no memory in clock.exe";
        return false;
    }
    why = "";
    bool patched = true;
    if (patched && (refusal_.highResolutionTimer || refusal_.waitableTimer)) {
        patched = redirect(
            process, importSlot(process, base, "kernel32.dll", "CreateWaitableTimerExW"),
            at + kStubSize,
            [&](ULONG_PTR real) { return timerStub(refusal_.waitableTimer, at, at + 8, real); });
        if (!patched) why = "CreateWaitableTimerExW's import slot not redirected";
    }
    if (patched && refusal_.preciseTime) {
        patched = redirect(process, importSlot(process, base, "kernel32.dll", "GetProcAddress"),
                           at + 2 * kStubSize, [&](ULONG_PTR real) {
                               return procedureStub("GetSystemTimePre", at + 4, real);
                           });
        if (!patched) why = "GetProcAddress's import slot not redirected";
    }
    if (patched && refusal_.setTimerTicks == false) {
        patched = redirect(process, importSlot(process, base, "user32.dll", "SetTimer"),
                           at + 3 * kStubSize, [](ULONG_PTR) { return inertSetTimer(); });
        if (!patched) why = "SetTimer's import slot not redirected";
    }
    if (patched && refusal_.dllSearchFlags) {
        // After the precise wall clock's stub, if any: this one passes the rest on to it.
        patched = redirect(process, importSlot(process, base, "kernel32.dll", "GetProcAddress"),
                           at + 4 * kStubSize,
                           [&](ULONG_PTR real) {
                               return procedureStub("SetDefaultDllDir", at + 12, real);
                           }) &&
                  redirect(process, importSlot(process, base, "kernel32.dll", "LoadLibraryExW"),
                           at + 5 * kStubSize,
                           [&](ULONG_PTR real) { return searchFlagsStub(at + 16, real); });
        if (!patched) why = "GetProcAddress's or LoadLibraryExW's import slot not redirected";
    }
    if (patched && refusal_.waitThread) {
        patched = redirect(process,
                           importSlot(process, base, "kernel32.dll", "RegisterWaitForSingleObject"),
                           at + 6 * kStubSize, [&](ULONG_PTR) { return refusedWait(at + 20); });
        if (!patched) why = "RegisterWaitForSingleObject's import slot not redirected";
    }
    if (patched && refusal_.waitThread) {
        patched = redirect(process, importSlot(process, base, "user32.dll", "SetTimer"),
                           at + 7 * kStubSize,
                           [&](ULONG_PTR real) { return counted(at + 24, real); });
        if (!patched) why = "SetTimer's import slot not redirected";
    }
    if (patched && refusal_.zoneAnswer) {
        auto* block = static_cast<unsigned char*>(VirtualAllocEx(
            process, nullptr, kZoneBlock, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
        zoneAnswer_ = block;
        const auto blockAt = reinterpret_cast<ULONG_PTR>(block);
        patched = block && redirect(process,
                                    importSlot(process, base, "kernel32.dll",
                                               "GetDynamicTimeZoneInformation"),
                                    blockAt + kZoneStubAt,
                                    [&](ULONG_PTR real) { return zoneStub(blockAt, real); });
        if (!patched) why = "GetDynamicTimeZoneInformation's import slot not redirected";
        if (patched && answerAtStart_) {
            patched = writeAnswer(process, &zoneAtStart_, idAtStart_);
            if (!patched) why = "the zone's answer not written into clock.exe";
        }
    }
    return patched;
}

bool RefusingStart::answerZone(const Clock& clock, const DYNAMIC_TIME_ZONE_INFORMATION* zone,
                               DWORD id) {
    if (zoneAnswer_) return writeAnswer(clock.info.hProcess, zone, id);
    answerAtStart_ = zone != nullptr;
    if (zone) zoneAtStart_ = *zone;
    idAtStart_ = id;
    return true;
}

bool RefusingStart::writeAnswer(HANDLE process, const DYNAMIC_TIME_ZONE_INFORMATION* zone,
                                DWORD id) const {
    const auto at = reinterpret_cast<ULONG_PTR>(zoneAnswer_);
    // The answer first, then that it is given.
    const DWORD given[2] = {zone ? 1U : 0U, id};
    return at &&
           (!zone || WriteProcessMemory(process, reinterpret_cast<void*>(at + kAnswerAt), zone,
                                        sizeof *zone, nullptr)) &&
           WriteProcessMemory(process, reinterpret_cast<void*>(at), given, sizeof given, nullptr);
}

Refused RefusingStart::refused(const Clock& clock) const {
    Refused refused;
    const auto at = reinterpret_cast<ULONG_PTR>(counters_);
    refused.read = at && readAt(clock.info.hProcess, at, refused.timers) &&
                   readAt(clock.info.hProcess, at + 4, refused.preciseTime) &&
                   readAt(clock.info.hProcess, at + 8, refused.timersGiven) &&
                   readAt(clock.info.hProcess, at + 12, refused.dllDirectories) &&
                   readAt(clock.info.hProcess, at + 16, refused.searchFlagLoads) &&
                   readAt(clock.info.hProcess, at + 20, refused.waitThreads) &&
                   readAt(clock.info.hProcess, at + 24, refused.timersSet);
    return refused;
}

}  // namespace probe
