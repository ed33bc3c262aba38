// The module: the four exported server functions, the lock count, and the start-up and
// shut-down that run when the module is loaded and unloaded.
#include <atomic>

#include <winapi/ComRuntime.h>
#include <zavrix/IZavrix.h>

#include "ClassFactory.h"
#include "ModuleLock.h"
#include "Registration.h"
#include "TypeInfoCache.h"

#define ZAVRIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<LONG> lockCount{0};

// What the module holds until it is unloaded: the cached factory and type information.
__attribute__((destructor)) void ShutDown() {
    ReleaseClassFactory();
    ReleaseZavrixTypeInfo();
}

}  // namespace

void LockModule() {
    ++lockCount;
}

void UnlockModule() {
    --lockCount;
}

LONG ModuleLockCount() {
    return lockCount;
}

ZAVRIX_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void **ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_Zavrix)) return CLASS_E_CLASSNOTAVAILABLE;
    return GetClassFactory(riid, ppv);
}

ZAVRIX_EXPORT HRESULT DllCanUnloadNow() {
    return ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

ZAVRIX_EXPORT HRESULT DllRegisterServer() {
    return RegisterModule();
}

ZAVRIX_EXPORT HRESULT DllUnregisterServer() {
    return UnregisterModule();
}
