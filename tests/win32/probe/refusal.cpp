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
        for (int i = 0; i < 8; ++i) code_.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    void movRax(ULONG_PTR value) {  // mov rax, imm64
        bytes({0x48, 0xB8});
        quad(value);
    }
    // A short jump (opcode) to a label placed later; its place, for place().
    std::size_t jumpForward(unsigned char opcode) {
        bytes({opcode, 0});
        return code_.size();
    }
    void place(std::size_t jump) {
        code_[jump - 1] = static_cast<unsigned char>(code_.size() - jump);
    }
    void count(ULONG_PTR counter) {
        movRax(counter);
        bytes({0xF0, 0xFF, 0x00});  // lock inc dword [rax]
    }
    // Returns 0 (NULL), as the system does for what it lacks.
    void refuse() { bytes({0x31, 0xC0, 0xC3}); }  // xor eax, eax; ret
    void jumpTo(ULONG_PTR function) {
        movRax(function);
        bytes({0xFF, 0xE0});  // jmp rax
    }
    const std::vector<unsigned char>& code() const { return code_; }

  private:
    std::vector<unsigned char> code_;
};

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

// GetProcAddress(module, name in rdx): a name, not an ordinal, of "GetSystemTimePre...".
Code procedureStub(ULONG_PTR counter, ULONG_PTR real) {
    Code code;
    code.bytes({0x48, 0x81, 0xFA, 0xFF, 0xFF, 0x00, 0x00});  // cmp rdx, 0xFFFF
    const std::size_t ordinal = code.jumpForward(0x76);      // jbe pass
    code.movRax(eightChars("GetSyste"));
    code.bytes({0x48, 0x39, 0x02});                    // cmp [rdx], rax
    const std::size_t other = code.jumpForward(0x75);  // jne pass
    code.movRax(eightChars("mTimePre"));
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

template <class T>
bool readAt(HANDLE process, ULONG_PTR address, T& value) {
    return ReadProcessMemory(process, reinterpret_cast<void*>(address), &value, sizeof value,
                             nullptr) != FALSE;
}

// SetTimer(window, id in rdx, interval, procedure) that arms nothing and answers the id.
Code inertSetTimer() {
    Code code;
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
        name[15] = 0;
        if (_stricmp(name, library) != 0) continue;
        for (ULONG_PTR i = 0;; ++i) {
            ULONGLONG entry = 0;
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
    if (!slot || !readAt(process, slot, real)) return false;
    const Code stub = makeStub(real);
    DWORD was = 0;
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

constexpr ULONG_PTR kStubSize = 256;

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
        } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile) {
            CloseHandle(event.u.LoadDll.hFile);
        }
        const bool loaderBreak =
            event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
            event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT;
        if (loaderBreak) {
            // The counters, then the stubs.
            auto* memory = static_cast<unsigned char*>(VirtualAllocEx(
                process, nullptr, 6 * kStubSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
            counters_ = memory;
            const auto at = reinterpret_cast<ULONG_PTR>(memory);
            patched = memory != nullptr;
            why = patched ? "" : "no memory in clock.exe";
            if (patched && (refusal_.highResolutionTimer || refusal_.waitableTimer)) {
                patched = redirect(
                    process, importSlot(process, base, "kernel32.dll", "CreateWaitableTimerExW"),
                    at + kStubSize, [&](ULONG_PTR real) {
                        return timerStub(refusal_.waitableTimer, at, at + 8, real);
                    });
                if (!patched) why = "CreateWaitableTimerExW's import slot not redirected";
            }
            if (patched && refusal_.preciseTime) {
                patched =
                    redirect(process, importSlot(process, base, "kernel32.dll", "GetProcAddress"),
                             at + 2 * kStubSize,
                             [&](ULONG_PTR real) { return procedureStub(at + 4, real); });
                if (!patched) why = "GetProcAddress's import slot not redirected";
            }
            if (patched && refusal_.setTimerTicks == false) {
                patched = redirect(process, importSlot(process, base, "user32.dll", "SetTimer"),
                                   at + 3 * kStubSize, [](ULONG_PTR) { return inertSetTimer(); });
                if (!patched) why = "SetTimer's import slot not redirected";
            }
            if (patched && refusal_.waitThread) {
                patched = redirect(
                    process,
                    importSlot(process, base, "kernel32.dll", "RegisterWaitForSingleObject"),
                    at + 4 * kStubSize, [&](ULONG_PTR) { return refusedWait(at + 12); });
                if (!patched) why = "RegisterWaitForSingleObject's import slot not redirected";
            }
            if (patched && refusal_.waitThread) {
                patched = redirect(process, importSlot(process, base, "user32.dll", "SetTimer"),
                                   at + 5 * kStubSize,
                                   [&](ULONG_PTR real) { return counted(at + 16, real); });
                if (!patched) why = "SetTimer's import slot not redirected";
            }
        }
        const DWORD how = event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT && !loaderBreak
                              ? DBG_EXCEPTION_NOT_HANDLED
                              : DBG_CONTINUE;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, how);
        if (loaderBreak || event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) break;
    }
    DebugActiveProcessStop(clock.info.dwProcessId);
    return patched;
}

Refused RefusingStart::refused(const Clock& clock) const {
    Refused refused;
    const auto at = reinterpret_cast<ULONG_PTR>(counters_);
    refused.read = at && readAt(clock.info.hProcess, at, refused.timers) &&
                   readAt(clock.info.hProcess, at + 4, refused.preciseTime) &&
                   readAt(clock.info.hProcess, at + 8, refused.timersGiven) &&
                   readAt(clock.info.hProcess, at + 12, refused.waitThreads) &&
                   readAt(clock.info.hProcess, at + 16, refused.timersSet);
    return refused;
}

}  // namespace probe
