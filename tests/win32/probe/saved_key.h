#pragma once

// A registry key whose values a case changes for a while, as the user or Windows would: every
// value is put back as it was at the end, and those the case added are deleted.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace probe {

class SavedKey {
  public:
    // Opened (made, where it is missing) for reading and setting; key() is null where it
    // cannot be.
    SavedKey(HKEY root, const wchar_t* path);
    ~SavedKey();
    SavedKey(const SavedKey&) = delete;
    SavedKey& operator=(const SavedKey&) = delete;

    HKEY key() const { return key_; }

  private:
    struct Value {
        DWORD type = REG_SZ;
        std::vector<BYTE> data;  // as stored
    };
    std::map<std::wstring, Value> values() const;

    HKEY key_ = nullptr;
    std::map<std::wstring, Value> saved_;
};

}  // namespace probe
