// Creating objects of registered classes.
#include <winapi/ComErrors.h>
#include <winapi/ComRuntime.h>
#include <winapi/Owners.h>

#include <string>

#include "Apartment.h"
#include "ErrorObject.h"
#include "Guarded.h"
#include "GuidText.h"
#include "Modules.h"
#include "RegistryStore.h"
#include "Utf16.h"

namespace {

// The module path under CLSID\{clsid}\InprocServer32. A relative path would load whatever the
// current folder holds under that name: it is refused.
HRESULT ServerPath(REFCLSID clsid, std::string *path) {
    std::string key = "CLSID\\" + com::GuidText(clsid) + "\\InprocServer32";
    LONG status = com::registry::ReadValue(key, "", path);
    if (status == ERROR_SUCCESS && !path->empty() && (*path)[0] != '/') {
        com::ReportError(
            u"CoGetClassObject",
            com::ToUtf16("The module path " + *path + " registered for the class " +
                         com::GuidText(clsid) + " is not absolute: register the module again."));
        return CO_E_DLLNOTFOUND;
    }
    if (status == ERROR_SUCCESS && !path->empty()) return S_OK;
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_SUCCESS ? REGDB_E_CLASSNOTREG
                                                                     : REGDB_E_READREGDB;
}

}  // namespace

extern "C" {

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID *ppv) {
    return com::Guarded([&]() -> HRESULT {
        if (ppv == nullptr) return E_INVALIDARG;
        *ppv = nullptr;
        if (!com::InApartment()) return CO_E_NOTINITIALIZED;
        if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
        std::string path;
        HRESULT status = ServerPath(rclsid, &path);
        DllGetClassObjectFunction entry = nullptr;
        if (SUCCEEDED(status)) status = com::ClassObjectEntry(path, &entry);
        if (FAILED(status)) return status;
        return entry(rclsid, riid, ppv);
    });
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown *pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID *ppv) {
    if (ppv == nullptr) return E_INVALIDARG;
    *ppv = nullptr;
    winapi::Owned<IClassFactory> factory;
    HRESULT status = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                      factory.OutVoid());
    if (FAILED(status)) return status;
    return factory->CreateInstance(pUnkOuter, riid, ppv);
}

void CoFreeUnusedLibraries() {
    com::UnloadUnusedModules();
}

}  // extern "C"
