/*
 * Loads the type descriptions of IZavrix2 and its base together and hands out the one fitting a
 * member number. The first request loads the pair under a lock, and later ones share it whatever
 * locale they name. A release empties the cache, so the next request loads again.
 */
#include "TypeInfoCache.h"

#include <mutex>

#include <winapi/Owners.h>
#include <winapi/TypeLib.h>
#include <zavrix/IZavrix2.h>

namespace {

// IZavrix's members are 0x01 to 0x48 (Zavrix.idl); IZavrix2's own follow them.
constexpr DISPID kLastZavrixMember = 0x48;

std::mutex cacheLock;
winapi::Owned<ITypeInfo> cachedWide;    // IZavrix2
winapi::Owned<ITypeInfo> cachedNarrow;  // IZavrix, the base of IZavrix2

HRESULT LoadTypes(LCID lcid) {
    winapi::Owned<ITypeLib> library;
    winapi::Owned<ITypeInfo> wide;
    winapi::Owned<ITypeInfo> narrow;
    HREFTYPE base = 0;
    HRESULT status = LoadRegTypeLib(LIBID_ZVXLIB2, 1, 0, lcid, library.Out());
    if (SUCCEEDED(status)) status = library->GetTypeInfoOfGuid(IID_IZavrix2, wide.Out());
    if (SUCCEEDED(status)) status = wide->GetRefTypeOfImplType(0, &base);
    if (SUCCEEDED(status)) status = wide->GetRefTypeInfo(base, narrow.Out());
    if (FAILED(status)) return status;
    // Stored only when both have loaded, so a filled cachedWide means a filled cachedNarrow, and
    // one test covers the pair.
    cachedWide = std::move(wide);
    cachedNarrow = std::move(narrow);
    return S_OK;
}

}  // namespace

HRESULT GetZavrixTypeInfo(LCID lcid, ITypeInfo **type) {
    return GetZavrixTypeInfoOf(lcid, kLastZavrixMember + 1, type);
}

HRESULT GetZavrixTypeInfoOf(LCID lcid, DISPID member, ITypeInfo **type) {
    std::lock_guard<std::mutex> hold(cacheLock);
    if (!cachedWide) {
        const HRESULT status = LoadTypes(lcid);
        if (FAILED(status)) return status;
    }
    // 0x48 still gets IZavrix's; 0x49, 0 and negative numbers get IZavrix2's.
    const bool narrow = member >= 1 && member <= kLastZavrixMember;
    *type = narrow ? cachedNarrow.Get() : cachedWide.Get();
    return S_OK;
}

void ReleaseZavrixTypeInfo() {
    std::lock_guard<std::mutex> hold(cacheLock);
    cachedNarrow.Reset();
    cachedWide.Reset();
}
