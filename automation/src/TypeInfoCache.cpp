/*
 * Loads the registered type library on first demand, keeps its IZavrix type information behind a
 * mutex and lends that one pointer to callers until the release at unload. A failed library load
 * caches nothing, so the next call tries again.
 */
#include "TypeInfoCache.h"

#include <mutex>

#include <winapi/TypeLib.h>
#include <zavrix/IZavrix.h>

namespace {

std::mutex cacheLock;
ITypeInfo *cachedType = nullptr;

}  // namespace

HRESULT GetZavrixTypeInfo(LCID lcid, ITypeInfo **type) {
    std::lock_guard<std::mutex> hold(cacheLock);
    if (cachedType == nullptr) {
        ITypeLib *library = nullptr;
        // lcid matters only to the call that loads; later callers share the result.
        HRESULT status = LoadRegTypeLib(LIBID_ZVXLIB, 1, 0, lcid, &library);
        if (FAILED(status)) return status;
        status = library->GetTypeInfoOfGuid(IID_IZavrix, &cachedType);
        library->Release();
        if (FAILED(status)) return status;
    }
    *type = cachedType;
    return S_OK;
}

void ReleaseZavrixTypeInfo() {
    std::lock_guard<std::mutex> hold(cacheLock);
    if (cachedType != nullptr) cachedType->Release();
    // Null makes a repeated release harmless.
    cachedType = nullptr;
}
