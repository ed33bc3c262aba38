// The type information of IZavrix2 from the registered second library, and of IZavrix, its base,
// loaded once per module.
#pragma once

#include <winapi/TypeInfo.h>

// The cached type information of IZavrix2 (not added to), which serves the names and members of
// IZavrix too, or the failure of loading the libraries.
HRESULT GetZavrixTypeInfo(LCID lcid, ITypeInfo **type);
// The cached type information whose own functions hold `member`: IZavrix's for its members, so
// that their calls go there without a detour through IZavrix2's, else IZavrix2's.
HRESULT GetZavrixTypeInfoOf(LCID lcid, DISPID member, ITypeInfo **type);
// Drops the cache when the module unloads.
void ReleaseZavrixTypeInfo();
