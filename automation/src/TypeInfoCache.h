// The type information of IZavrix2 from the registered second library, loaded once per module;
// it serves the members of IZavrix too.
#pragma once

#include <winapi/TypeInfo.h>

// The cached type information (not added to), or the failure of loading the library.
HRESULT GetZavrixTypeInfo(LCID lcid, ITypeInfo **type);
// Drops the cache when the module unloads.
void ReleaseZavrixTypeInfo();
