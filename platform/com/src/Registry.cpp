// The Reg... functions over the registry store. A handle is the key's row id; HKEY_CLASSES_ROOT
// is the root row.
#include <winapi/Registry.h>

#include <cstring>
#include <string>

#include "Guarded.h"
#include "RegistryStore.h"
#include "Utf16.h"

using com::registry::Intent;
using com::registry::KeyId;
using com::registry::Store;
using com::registry::Transaction;

namespace {

// Checks only the form of a handle; whether the key still exists is for WithKey to find out. The
// root is compared first, because the range check below is for row ids alone: 0x7FFFFFFF passes, 0
// and 0x80000000 do not.
bool KeyFromHandle(HKEY handle, KeyId *key) {
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (handle == HKEY_CLASSES_ROOT) {
        *key = com::registry::kRootKey;
        return true;
    }
    if (value == 0 || value >= 0x80000000u) return false;
    *key = static_cast<KeyId>(value);
    return true;
}

// The inverse of KeyFromHandle: the root row goes out as HKEY_CLASSES_ROOT, so callers see one
// handle for it.
HKEY HandleFromKey(KeyId key) {
    if (key == com::registry::kRootKey) return HKEY_CLASSES_ROOT;
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(key));
}

// The store takes names and paths as UTF-8, the callers pass UTF-16.
std::string Name(LPCWSTR text) {
    return com::ToUtf8(com::TerminatedText(text));
}

// Runs `work` on the store of the thread for the key of `handle`, in one transaction of the
// intent given: a read sees one state of the registry.
template <typename Work>
LONG WithKey(HKEY handle, Intent intent, Work work) {
    KeyId key;
    if (!KeyFromHandle(handle, &key)) return ERROR_INVALID_HANDLE;
    LONG status = ERROR_SUCCESS;
    Store *store = Store::ForThread(&status);
    if (store == nullptr) return status;
    Transaction transaction(store, intent);
    if (transaction.status() != ERROR_SUCCESS) return transaction.status();
    // A handle is just a row id, so its key may have been deleted since it was handed out. Testing
    // inside the transaction means that the key cannot vanish between the test and the work.
    status = store->Exists(key);
    if (status == ERROR_SUCCESS) status = work(store, key);
    // Work that fails never reaches Commit, so a status other than ERROR_SUCCESS from a callback
    // is also how it declines its changes.
    if (status != ERROR_SUCCESS) return status;
    return transaction.Commit();
}

// Copies `text` with its terminator into `data` when `*size` bytes hold it; `*size` becomes
// the bytes needed.
LONG CopyOut(const std::u16string &text, BYTE *data, DWORD *size) {
    // Counts bytes with the terminator: "abc" needs (3 + 1) * 2 = 8. With room for 6 the caller
    // gets ERROR_MORE_DATA, a size of 8 and an untouched buffer.
    DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    // The room must be read before the same variable takes the size needed.
    DWORD room = *size;
    *size = needed;
    // Without a buffer the call is a question for the size, which counts as success.
    if (data == nullptr) return ERROR_SUCCESS;
    if (room < needed) return ERROR_MORE_DATA;
    std::memcpy(data, text.c_str(), needed);
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

// Creates or opens the path below the key in one write transaction. The unnamed parameters, the
// access rights among them, have no effect.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, void *, PHKEY result,
                     LPDWORD disposition) {
    return com::Guarded(
        [&]() -> LONG {
            if (result == nullptr) return ERROR_INVALID_PARAMETER;
            std::string path = Name(subKey);
            return WithKey(key, Intent::Write, [&](Store *store, KeyId parent) -> LONG {
                KeyId created;
                bool isNew = false;
                LONG status = store->CreatePath(parent, path, &created, &isNew);
                if (status != ERROR_SUCCESS) return status;
                *result = HandleFromKey(created);
                if (disposition != nullptr)
                    *disposition = isNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
                return status;
            });
        },
        ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE);
}

// Opens without creating, in a read transaction. The requested access rights are not looked at, so
// the handle does not record any.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    return com::Guarded(
        [&]() -> LONG {
            if (result == nullptr) return ERROR_INVALID_PARAMETER;
            std::string path = Name(subKey);
            return WithKey(key, Intent::Read, [&](Store *store, KeyId parent) -> LONG {
                KeyId opened;
                LONG status = store->OpenPath(parent, path, &opened);
                if (status == ERROR_SUCCESS) *result = HandleFromKey(opened);
                return status;
            });
        },
        ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE);
}

// Handles hold no resource, so there is nothing to release. Closing the same handle twice, or one
// whose key has been deleted, succeeds.
LONG RegCloseKey(HKEY key) {
    KeyId id;
    return KeyFromHandle(key, &id) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE *data, DWORD size) {
    return com::Guarded(
        [&]() -> LONG {
            // REG_SZ is the only type accepted. Null data is allowed with size 0 and stores an
            // empty string.
            if (type != REG_SZ || (data == nullptr && size != 0)) return ERROR_INVALID_PARAMETER;
            // An odd last byte is dropped: 7 bytes give 3 characters.
            std::u16string text(size / sizeof(char16_t), u'\0');
            // Copying bytes asks no alignment of the caller's data. The test keeps a null pointer
            // away from memcpy.
            if (size != 0) std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
            // Cuts the text at its first terminator, so 6 bytes holding "ab" and a terminator
            // store "ab". Data without a terminator keeps its full length, because the string
            // brings its own.
            text.resize(std::u16string_view(text.c_str()).size());
            std::string name = Name(valueName);
            return WithKey(key, Intent::Write, [&](Store *store, KeyId id) -> LONG {
                return store->SetValue(id, name, com::ToUtf8(text));
            });
        },
        ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE);
}

// Reads a value in one transaction, as text with its terminator. Null data with a size pointer
// asks for the bytes needed; without a size pointer the call only tells whether the value exists
// and its type.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, BYTE *data,
                      LPDWORD size) {
    return com::Guarded(
        [&]() -> LONG {
            if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
            std::string name = Name(valueName);
            return WithKey(key, Intent::Read, [&](Store *store, KeyId id) -> LONG {
                std::string value;
                LONG status = store->GetValue(id, name, &value);
                if (status != ERROR_SUCCESS) return status;
                // Set before the copy, so the type is known even when the buffer turns out too
                // small. Every value is REG_SZ, as RegSetValueExW takes nothing else.
                if (type != nullptr) *type = REG_SZ;
                if (size == nullptr) return ERROR_SUCCESS;
                return CopyOut(com::ToUtf16(value), data, size);
            });
        },
        ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE);
}

// Reads the default value, stored under the empty name, of a key below the handle.
LONG RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG size) {
    return com::Guarded(
        [&]() -> LONG {
            if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
            std::string path = Name(subKey);
            return WithKey(key, Intent::Read, [&](Store *store, KeyId parent) -> LONG {
                KeyId id;
                LONG status = store->OpenPath(parent, path, &id);
                if (status != ERROR_SUCCESS) return status;
                std::string value;
                status = store->GetValue(id, "", &value);
                // A key without a default value reads as an empty string, which takes 2 bytes. A
                // missing key has already returned its error above, so only the missing value is
                // forgiven.
                if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
                if (status != ERROR_SUCCESS || size == nullptr) return status;
                // CopyOut works on a DWORD, so the signed size passes through a local and is
                // written back even on ERROR_MORE_DATA.
                DWORD bytes = static_cast<DWORD>(*size);
                status = CopyOut(com::ToUtf16(value), reinterpret_cast<BYTE *>(data), &bytes);
                *size = static_cast<LONG>(bytes);
                return status;
            });
        },
        ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE);
}

// Passes on the store's status as it is, unlike the registrar, which treats a missing value as
// deleted.
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    return com::Guarded(
        [&]() -> LONG {
            std::string name = Name(valueName);
            return WithKey(key, Intent::Write, [&](Store *store, KeyId id) -> LONG {
                return store->DeleteValue(id, name);
            });
        },
        ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE);
}

// Gives the name of one child by index. Each call is a transaction of its own, so an index is not
// tied to the same child once keys change between calls.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR, LPDWORD,
                   void *) {
    return com::Guarded(
        [&]() -> LONG {
            if (name == nullptr || nameLength == nullptr) return ERROR_INVALID_PARAMETER;
            return WithKey(key, Intent::Read, [&](Store *store, KeyId id) -> LONG {
                std::string child;
                LONG status = store->ChildName(id, index, &child);
                if (status != ERROR_SUCCESS) return status;
                std::u16string text = com::ToUtf16(child);
                // The length counts characters, not bytes: it includes the terminator on the way
                // in and leaves it out on the way back. "CLSID" needs at least 6 and returns 5.
                // When the room is too small, the length stays unchanged.
                if (*nameLength <= text.size()) return ERROR_MORE_DATA;
                std::memcpy(name, text.c_str(), (text.size() + 1) * sizeof(char16_t));
                *nameLength = static_cast<DWORD>(text.size());
                return ERROR_SUCCESS;
            });
        },
        ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE);
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    return com::Guarded(
        [&]() -> LONG {
            std::string path = Name(subKey);
            // An empty path would lead to the handle's own key, which this function must not
            // delete.
            if (path.empty()) return ERROR_INVALID_PARAMETER;
            return WithKey(key, Intent::Write, [&](Store *store, KeyId parent) -> LONG {
                KeyId id;
                LONG status = store->OpenPath(parent, path, &id);
                bool hasChildren = false;
                // Looked up in the same write transaction as the deletion, so the answer still
                // holds when DeleteKey runs.
                if (status == ERROR_SUCCESS) status = store->HasChildren(id, &hasChildren);
                if (status != ERROR_SUCCESS) return status;
                // A key with children is refused; RegDeleteTreeW is the call that accepts one.
                return hasChildren ? ERROR_ACCESS_DENIED : store->DeleteKey(id);
            });
        },
        ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE);
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
    return com::Guarded(
        [&]() -> LONG {
            std::string path = Name(subKey);
            return WithKey(key, Intent::Write, [&](Store *store, KeyId parent) -> LONG {
                KeyId id;
                LONG status = store->OpenPath(parent, path, &id);
                if (status != ERROR_SUCCESS) return status;
                // With a path, the key it names is deleted. With an empty path, the handle's key
                // stays and loses its children and values, so the handle remains usable.
                if (!path.empty()) return store->DeleteKey(id);
                status = store->DeleteChildren(id);
                return status == ERROR_SUCCESS ? store->DeleteValues(id) : status;
            });
        },
        ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE);
}

}  // extern "C"
