#include "TypeInfoCache.h"

#include <mutex>

#include <winapi/Owners.h>
#include <winapi/TypeLib.h>
#include <zavrix/IZavrix2.h>

namespace {

std::mutex cacheLock;
winapi::Owned<ITypeInfo> cachedType;

}  // namespace

HRESULT GetZavrixTypeInfo(LCID lcid, ITypeInfo **type) {
    std::lock_guard<std::mutex> hold(cacheLock);
    if (!cachedType) {
        winapi::Owned<ITypeLib> library;
        HRESULT status = LoadRegTypeLib(LIBID_ZVXLIB2, 1, 0, lcid, library.Out());
        if (FAILED(status)) return status;
        status = library->GetTypeInfoOfGuid(IID_IZavrix2, cachedType.Out());
        if (FAILED(status)) return status;
    }
    *type = cachedType.Get();
    return S_OK;
}

void ReleaseZavrixTypeInfo() {
    std::lock_guard<std::mutex> hold(cacheLock);
    cachedType.Reset();
}
