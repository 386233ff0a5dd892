#include "saved_key.h"

namespace probe {

SavedKey::SavedKey(HKEY root, const wchar_t* path) {
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
        key_ = nullptr;
        return;
    }
    saved_ = values();
}

SavedKey::~SavedKey() {
    if (!key_) return;
    for (const auto& [name, value] : values()) {
        if (!saved_.contains(name)) RegDeleteValueW(key_, name.c_str());
    }
    for (const auto& [name, value] : saved_) {
        RegSetValueExW(key_, name.c_str(), 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size()));
    }
    RegCloseKey(key_);
}

std::map<std::wstring, SavedKey::Value> SavedKey::values() const {
    std::map<std::wstring, Value> all;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD length = 256;
        BYTE data[512] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        const LSTATUS read = RegEnumValueW(key_, i, name, &length, nullptr, &type, data, &size);
        if (read == ERROR_NO_MORE_ITEMS) break;
        if (read == ERROR_SUCCESS) all[name] = Value{type, {data, data + size}};
    }
    return all;
}

}  // namespace probe
