// Registering type libraries:
//   TypeLib\{libid}\{major.minor}            = the library's help string (else its name)
//   TypeLib\{libid}\{major.minor}\{lcid}\win64 = the file's path
//   TypeLib\{libid}\{major.minor}\FLAGS      = the library flags, decimal
//   TypeLib\{libid}\{major.minor}\HELPDIR    = the help folder
//   Interface\{iid}                          = the interface's name, for each dual or
//   Interface\{iid}\ProxyStubClsid32         = {00020424-0000-0000-C000-000000000046}
//   Interface\{iid}\TypeLib                  = {libid}, with the value Version = "major.minor"
// Versions and locales are hexadecimal.
#include <winapi/ComErrors.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>
#include <winapi/TypeLib.h>

#include <cstdio>
#include <string>

#include "Guarded.h"
#include "GuidText.h"
#include "RegistryStore.h"
#include "Utf16.h"

using com::registry::KeyId;
using com::registry::Store;

namespace {

// The system's type library marshaler, which builds proxies from a type description instead of
// from compiled proxy code. It finds that description through the interface's TypeLib key.
constexpr char kAutomationProxy[] = "{00020424-0000-0000-C000-000000000046}";

// Two 16-bit numbers need at most nine characters, "ffff.ffff", so the buffer suffices. Version
// 1.10 becomes "1.a"; registering and unregistering must both use this form to reach the same key.
std::string VersionText(WORD major, WORD minor) {
    char text[16];
    std::snprintf(text, sizeof(text), "%x.%x", major, minor);
    return text;
}

// A 32-bit value takes at most eight digits, without padding or prefix: locale 0x0409 becomes
// "409", and the neutral locale becomes "0".
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%x", value);
    return text;
}

// Whether the key was new does not matter, so registering again overwrites the values in place. An
// empty name stands for the key's default value.
LONG Write(Store *store, const std::string &path, const std::string &name,
           const std::string &value) {
    KeyId key;
    bool created;
    LONG status = store->CreatePath(com::registry::kRootKey, path, &key, &created);
    return status == ERROR_SUCCESS ? store->SetValue(key, name, value) : status;
}

LONG DeleteTree(Store *store, const std::string &path) {
    KeyId key;
    LONG status = store->OpenPath(com::registry::kRootKey, path, &key);
    // A key that does not exist is already in the wanted state, so it counts as success and the
    // caller's transaction can go on.
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    return status == ERROR_SUCCESS ? store->DeleteKey(key) : status;
}

// Accepts a null BSTR, which gives an empty string. The text is read up to its first zero unit,
// not by the length stored in the BSTR.
std::string Utf8(BSTR text) {
    return com::ToUtf8(com::TerminatedText(text));
}

// The interfaces that late-bound clients reach: dual, automation-compatible or dispatch ones.
bool IsAutomationInterface(const TYPEATTR &attributes) {
    // A dispatch interface qualifies whatever its flags. A plain interface needs the dual or the
    // automation flag, and other kinds, such as enumerations and coclasses, are passed over.
    if (attributes.typekind == TKIND_DISPATCH) return true;
    return attributes.typekind == TKIND_INTERFACE &&
           (attributes.wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)) != 0;
}

LONG RegisterInterfaces(Store *store, ITypeLib *library, const std::string &libid,
                        const std::string &version) {
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        winapi::Owned<ITypeInfo> type;
        if (FAILED(library->GetTypeInfo(i, type.Out()))) return ERROR_CANTREAD;
        TYPEATTR *attributes = nullptr;
        winapi::OwnedBstr name;
        LONG status = ERROR_CANTREAD;
        if (SUCCEEDED(type->GetTypeAttr(&attributes)) &&
            SUCCEEDED(
                type->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr))) {
            status = ERROR_SUCCESS;
            if (IsAutomationInterface(*attributes)) {
                std::string key = "Interface\\" + com::GuidText(attributes->guid);
                status = Write(store, key, "", Utf8(name.Get()));
                if (status == ERROR_SUCCESS)
                    status = Write(store, key + "\\ProxyStubClsid32", "", kAutomationProxy);
                if (status == ERROR_SUCCESS) status = Write(store, key + "\\TypeLib", "", libid);
                if (status == ERROR_SUCCESS)
                    status = Write(store, key + "\\TypeLib", "Version", version);
            }
        }
        if (attributes != nullptr) type->ReleaseTypeAttr(attributes);
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

LONG RegisterLibrary(Store *store, ITypeLib *library, const TLIBATTR &attributes,
                     const std::string &path, const std::string &helpFolder) {
    winapi::OwnedBstr name;
    winapi::OwnedBstr doc;
    if (FAILED(library->GetDocumentation(-1, name.Out(), doc.Out(), nullptr, nullptr)))
        return ERROR_CANTREAD;
    std::string title = Utf8(doc.Get()).empty() ? Utf8(name.Get()) : Utf8(doc.Get());
    std::string libid = com::GuidText(attributes.guid);
    std::string version = VersionText(attributes.wMajorVerNum, attributes.wMinorVerNum);
    std::string key = "TypeLib\\" + libid + "\\" + version;
    LONG status = Write(store, key, "", title);
    if (status == ERROR_SUCCESS)
        status = Write(store, key + "\\" + Hex(attributes.lcid) + "\\win64", "", path);
    if (status == ERROR_SUCCESS)
        status = Write(store, key + "\\FLAGS", "", std::to_string(attributes.wLibFlags));
    if (status == ERROR_SUCCESS) status = Write(store, key + "\\HELPDIR", "", helpFolder);
    if (status == ERROR_SUCCESS) status = RegisterInterfaces(store, library, libid, version);
    return status;
}

// Removes Interface\{iid} of each interface of the library at `path` that names this library.
LONG UnregisterInterfaces(Store *store, const std::string &path, const std::string &libid) {
    winapi::Owned<ITypeLib> library;
    if (path.empty() || FAILED(LoadTypeLib(com::ToUtf16(path).c_str(), library.Out())))
        return ERROR_SUCCESS;
    LONG status = ERROR_SUCCESS;
    for (UINT i = 0; i < library->GetTypeInfoCount() && status == ERROR_SUCCESS; ++i) {
        winapi::Owned<ITypeInfo> type;
        TYPEATTR *attributes = nullptr;
        if (FAILED(library->GetTypeInfo(i, type.Out()))) continue;
        if (SUCCEEDED(type->GetTypeAttr(&attributes))) {
            std::string key = "Interface\\" + com::GuidText(attributes->guid);
            std::string owner;
            if (com::registry::ReadValue(key + "\\TypeLib", "", &owner) == ERROR_SUCCESS &&
                owner == libid)
                status = DeleteTree(store, key);
            type->ReleaseTypeAttr(attributes);
        }
    }
    return status;
}

HRESULT RegisterLibraryFile(ITypeLib *ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    TLIBATTR *attributes = nullptr;
    HRESULT result = ptlib->GetLibAttr(&attributes);
    if (FAILED(result)) return result;
    LONG status = ERROR_SUCCESS;
    Store *store = Store::ForThread(&status);
    if (store != nullptr) {
        com::registry::Transaction transaction(store);
        status = transaction.status();
        if (status == ERROR_SUCCESS)
            status = RegisterLibrary(store, ptlib, *attributes, com::ToUtf8(szFullPath),
                                     com::ToUtf8(com::TerminatedText(szHelpDir)));
        if (status == ERROR_SUCCESS) status = transaction.Commit();
    }
    ptlib->ReleaseTLibAttr(attributes);
    return status == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT UnregisterLibraryVersion(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                 SYSKIND) {
    LONG status = ERROR_SUCCESS;
    Store *store = Store::ForThread(&status);
    if (store == nullptr) return TYPE_E_REGISTRYACCESS;
    std::string libid = com::GuidText(libID);
    std::string libraryKey = "TypeLib\\" + libid;
    std::string versionKey = libraryKey + "\\" + VersionText(wVerMajor, wVerMinor);
    com::registry::Transaction transaction(store);
    KeyId key;
    status = transaction.status();
    if (status == ERROR_SUCCESS) status = store->OpenPath(com::registry::kRootKey, versionKey, &key);
    if (status == ERROR_FILE_NOT_FOUND) return TYPE_E_LIBNOTREGISTERED;
    if (status != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
    std::string path;
    com::registry::ReadValue(versionKey + "\\" + Hex(lcid) + "\\win64", "", &path);
    status = UnregisterInterfaces(store, path, libid);
    if (status == ERROR_SUCCESS) status = store->DeleteKey(key);
    bool versionsLeft = false;
    KeyId library;
    if (status == ERROR_SUCCESS)
        status = store->OpenPath(com::registry::kRootKey, libraryKey, &library);
    if (status == ERROR_SUCCESS) status = store->HasChildren(library, &versionsLeft);
    if (status == ERROR_SUCCESS && !versionsLeft) status = store->DeleteKey(library);
    if (status == ERROR_SUCCESS) status = transaction.Commit();
    return status == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

}  // namespace

extern "C" {

// The path is stored as given and must be absolute.
HRESULT RegisterTypeLib(ITypeLib *ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (ptlib == nullptr || szFullPath == nullptr || szFullPath[0] != u'/') return E_INVALIDARG;
    return com::Guarded([&] { return RegisterLibraryFile(ptlib, szFullPath, szHelpDir); });
}

// TYPE_E_LIBNOTREGISTERED when that version is not registered.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                          SYSKIND syskind) {
    return com::Guarded(
        [&] { return UnregisterLibraryVersion(libID, wVerMajor, wVerMinor, lcid, syskind); });
}

}  // extern "C"
