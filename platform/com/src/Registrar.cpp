// Running a registry script against the registry store.
#include <winapi/ComErrors.h>
#include <winapi/Registrar.h>

#include "ErrorObject.h"
#include "Guarded.h"
#include "RegistrarScript.h"
#include "RegistryStore.h"
#include "Utf16.h"

using com::registrar::ScriptKey;
using com::registry::KeyId;
using com::registry::Store;

namespace {

// A missing key counts as deleted, so unregistering twice, or force-removing before a first
// registration, succeeds.
LONG DeleteChild(Store *store, KeyId parent, const std::string &name) {
    KeyId child;
    LONG status = store->FindChild(parent, name, &child);
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    return status == ERROR_SUCCESS ? store->DeleteKey(child) : status;
}

// Writes a key before its children, because they are created under the id that CreateChild
// returns. The recursion is bounded by kDeepestNesting, which ReadScript enforces. After a failure
// the remaining steps are skipped and the status goes up through every level.
LONG Register(Store *store, KeyId parent, const std::vector<ScriptKey> &keys) {
    for (const ScriptKey &key : keys) {
        // ForceRemove deletes the old key first, so the key is created anew instead of being
        // opened with what it held.
        LONG status = key.forceRemove ? DeleteChild(store, parent, key.name) : ERROR_SUCCESS;
        KeyId id;
        bool created;
        if (status == ERROR_SUCCESS) status = store->CreateChild(parent, key.name, &id, &created);
        if (status == ERROR_SUCCESS && key.defaultValue)
            status = store->SetValue(id, "", *key.defaultValue);
        for (const auto &[name, value] : key.values) {
            if (status == ERROR_SUCCESS) status = store->SetValue(id, name, value);
        }
        if (status == ERROR_SUCCESS) status = Register(store, id, key.children);
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

// Declared ahead because this function and Unregister call each other.
LONG KeepButEmpty(Store *store, KeyId parent, const ScriptKey &key);

// A key without NoRemove goes to DeleteChild and its script children are not looked at, so a
// NoRemove further down inside it has no effect.
LONG Unregister(Store *store, KeyId parent, const std::vector<ScriptKey> &keys) {
    for (const ScriptKey &key : keys) {
        LONG status =
            key.noRemove ? KeepButEmpty(store, parent, key) : DeleteChild(store, parent, key.name);
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

// A NoRemove key stays; its named values and the script's keys below it go.
LONG KeepButEmpty(Store *store, KeyId parent, const ScriptKey &key) {
    KeyId id;
    LONG status = store->FindChild(parent, key.name, &id);
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    for (const auto &value : key.values) {
        // The id is usable only when FindChild succeeded; any other failure must leave before
        // DeleteValue reads it.
        if (status != ERROR_SUCCESS) break;
        status = store->DeleteValue(id, value.first);
        // A value that is already gone must not stop the removal of the rest.
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    return status == ERROR_SUCCESS ? Unregister(store, id, key.children) : status;
}

HRESULT Malformed(const std::string &fault) {
    com::ReportError(u"Registrar", com::ToUtf16("Malformed registry script, " + fault));
    return E_INVALIDARG;
}

// Runs the whole script in one transaction, and Commit is reached only when every key succeeded.
LONG Apply(const std::vector<ScriptKey> &keys, bool doRegister) {
    LONG status = ERROR_SUCCESS;
    Store *store = Store::ForThread(&status);
    if (store == nullptr) return status;
    com::registry::Transaction transaction(store);
    if (transaction.status() != ERROR_SUCCESS) return transaction.status();
    KeyId root = com::registry::kRootKey;
    status = doRegister ? Register(store, root, keys) : Unregister(store, root, keys);
    return status == ERROR_SUCCESS ? transaction.Commit() : status;
}

}  // namespace

extern "C" {

HRESULT RegistrarRunScript(LPCSTR script, const REGISTRAR_REPLACEMENT *replacements,
                           UINT replacementCount, BOOL doRegister) {
    return com::Guarded([&]() -> HRESULT {
        if (script == nullptr || (replacements == nullptr && replacementCount != 0))
            return E_INVALIDARG;
        std::map<std::string, std::string> values;
        for (UINT i = 0; i < replacementCount; ++i) {
            if (replacements[i].name == nullptr || replacements[i].value == nullptr)
                return E_INVALIDARG;
            // When a name occurs twice, the later value wins.
            values[replacements[i].name] = replacements[i].value;
        }
        std::string fault;
        auto text = com::registrar::Substitute(script, values, &fault);
        if (!text) return Malformed(fault);
        // Parsing ends before Apply opens the store, so a malformed script changes no key. Line
        // numbers in these faults count in the substituted text, where a replacement with line
        // breaks shifts them.
        auto keys = com::registrar::ReadScript(*text, &fault);
        if (!keys) return Malformed(fault);
        LONG status = Apply(*keys, doRegister != FALSE);
        // ERROR_ACCESS_DENIED, 5, becomes 0x80070005, for example.
        return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    });
}

}  // extern "C"
