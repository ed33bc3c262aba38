// The class factory of Zavrix, cached for the life of the module.
#pragma once

#include <winapi/ComInterfaces.h>

// The cached factory (made on first use) asked for `riid`.
HRESULT GetClassFactory(REFIID riid, void **ppv);
// Drops the cache's reference when the module unloads.
void ReleaseClassFactory();
