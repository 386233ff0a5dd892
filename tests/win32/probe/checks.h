#pragma once

// The probe's checks: each failed one prints what was expected and what was seen.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace probe {

std::string quoted(std::wstring_view text);
std::wstring joined(const std::vector<std::wstring>& items);

class Checks {
  public:
    void expect(const std::string& what, bool ok, const std::string& expected,
                const std::string& seen);
    template <class T>
    void equal(const std::string& what, const T& expected, const T& seen) {
        expect(what, expected == seen, show(expected), show(seen));
    }
    // "N passed, N failed"; the exit status, 1 if any failed.
    int finish() const;

  private:
    static std::string show(const std::wstring& value) { return quoted(value); }
    static std::string show(const std::string& value) { return value; }
    static std::string show(bool value) { return value ? "yes" : "no"; }
    template <class T>
    static std::string show(const T& value) {
        return std::to_string(value);
    }

    int passed_ = 0;
    int failed_ = 0;
};

// Polls until the condition holds or the time is up; true if it held.
bool waitFor(const std::function<bool()>& condition, DWORD timeoutMs);

}  // namespace probe
