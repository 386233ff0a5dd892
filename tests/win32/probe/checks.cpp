/*
 * Counts passed and failed checks, prints each failure as it happens and turns the counts into an
 * exit status, with a polling wait for conditions that take time to come true.
 */
#include "checks.h"

#include <cstdio>

#include "platform/win32/text.h"

namespace probe {

std::string quoted(std::wstring_view text) {
    return '"' + platform::win32::narrow(text) + '"';
}

std::wstring joined(const std::vector<std::wstring>& items) {
    std::wstring out;
    for (const auto& item : items) {
        if (!out.empty()) out += L", ";
        out += item;
    }
    return out;
}

void Checks::expect(const std::string& what, bool ok, const std::string& expected,
                    const std::string& seen) {
    if (ok) {
        ++passed_;
        return;
    }
    ++failed_;
    std::printf("FAIL %s: expected %s, seen %s\n", what.c_str(), expected.c_str(), seen.c_str());
}

int Checks::finish() const {
    std::printf("%d passed, %d failed\n", passed_, failed_);
    return failed_ == 0 ? 0 : 1;
}

bool waitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // Tested before the deadline, so the condition runs at least once even with a timeout of
        // 0, and once more after the last sleep.
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
}

}  // namespace probe
