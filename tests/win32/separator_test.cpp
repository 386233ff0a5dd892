// A user's own time separator, set as Windows' regional settings set it (the registry's sTime
// and sTimeFormat), shows in the time text of a program started after it.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "timetext/timetext.h"

namespace {

constexpr wchar_t kInternational[] = L"Control Panel\\International";

// The child's part: the time text of 9:07:03 with the separator it finds at its start.
int showTimeText() {
    const std::string text = timetext::formatMoment({2004, 1, 5, 9, 7, 3}, "hh:mm:ss");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
    return 0;
}

// What a new process of this program shows.
std::string timeTextOfANewProcess() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "no pipe";
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --show-time-text";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char buffer[256];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            output.append(buffer, got);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    } else {
        output = "not started";
    }
    CloseHandle(readEnd);
    return output;
}

// Sets the user's time format and separator for the test, both at once as the regional settings
// do (Wine takes the separator from the format), and puts back what was there.
class UserSeparator : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kInternational, 0, nullptr, 0,
                                  KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        for (Saved& value : saved_) {
            wchar_t text[64] = {};
            DWORD size = sizeof text - sizeof(wchar_t);
            DWORD type = 0;
            if (RegQueryValueExW(key_, value.name, nullptr, &type, reinterpret_cast<BYTE*>(text),
                                 &size) == ERROR_SUCCESS &&
                type == REG_SZ) {
                value.text = std::wstring(text);
            }
        }
    }
    void TearDown() override {
        if (!key_) return;
        for (const Saved& value : saved_) {
            if (value.text) {
                put(value.name, value.text->c_str());
            } else {
                RegDeleteValueW(key_, value.name);
            }
        }
        RegCloseKey(key_);
    }
    void set(const wchar_t* timeFormat, const wchar_t* separator) {
        put(L"sTimeFormat", timeFormat);
        put(L"sTime", separator);
    }
    void put(const wchar_t* name, const wchar_t* text) {
        const auto bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
        ASSERT_EQ(RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes),
                  ERROR_SUCCESS);
    }

    struct Saved {
        const wchar_t* name;
        std::optional<std::wstring> text;
    };
    HKEY key_ = nullptr;
    Saved saved_[2] = {{L"sTimeFormat", {}}, {L"sTime", {}}};
};

// The separator is the time format's, where hour and minute and minute and second have the same
// one between them; else ":". A separator setting of its own is no part of it.
TEST_F(UserSeparator, ShowsInTheTimeTextOfAProgramStartedAfterIt) {
    struct Setting {
        const wchar_t* timeFormat;
        const wchar_t* separator;
        const char* shown;
    };
    for (const Setting& setting : {
             Setting{L"HH.mm.ss", L".", "09.07.03"},
             Setting{L"HH-mm-ss", L"-", "09-07-03"},
             Setting{L"h:mm:ss tt", L":", "09:07:03"},
             Setting{L"tt h'h'mm'h'ss", L"h", "09h07h03"},
             Setting{L"HH.mm-ss", L".", "09:07:03"},
             Setting{L"H'\x6642'mm'\x5206'ss'\x79d2'", L"\x6642", "09:07:03"},
         }) {
        set(setting.timeFormat, setting.separator);
        EXPECT_EQ(timeTextOfANewProcess(), setting.shown) << setting.shown;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--show-time-text") return showTimeText();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
