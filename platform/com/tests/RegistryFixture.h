// Tests that use the registry get a store of their own: XDG_DATA_HOME points at a fresh folder.
#pragma once

#include <gtest/gtest.h>
#include <winapi/ComRuntime.h>
#include <winapi/Registry.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <testkit/TempFolder.h>

// Member order matters here: folder_ is built before the constructor's body uses its path, and is
// destroyed only after the destructor's body has called CoUninitialize. Derived fixtures can use
// folder_ in their own member initialisers for the same reason.
class RegistryFixture : public ::testing::Test {
protected:
    RegistryFixture() {
        setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
        CoInitialize(nullptr);
    }
    ~RegistryFixture() override { CoUninitialize(); }

    // A failure to open for whatever reason, not just a missing key, counts as "does not exist".
    static bool KeyExists(const std::u16string &path) {
        HKEY key;
        return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) == 0;
    }

    // The value `name` of the key at `path` (the default value for an empty name).
    static std::optional<std::u16string> Value(const std::u16string &path,
                                               const std::u16string &name = u"") {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != 0)
            return std::nullopt;
        char16_t text[512];
        // The size is in bytes, 1024 for 512 units. A value that does not fit makes the query fail
        // and is returned as nullopt.
        DWORD size = sizeof(text);
        LONG status = RegQueryValueExW(key, name.c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE *>(text), &size);
        RegCloseKey(key);
        if (status != 0) return std::nullopt;
        return std::u16string(text);
    }

    static LONG SetValue(const std::u16string &path, const std::u16string &name,
                         const std::u16string &value) {
        HKEY key;
        // Opens the key if it is there and creates it otherwise, so a second call overwrites the
        // value. The status is returned for the caller to compare.
        LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0,
                                      KEY_WRITE, nullptr, &key, nullptr);
        if (status != 0) return status;
        // The length is in bytes and includes the terminator, on which Value relies when it reads
        // the text: u"old" is stored as 8 bytes.
        return RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE *>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    }

    TempFolder folder_;
};
