// Error objects: one current error object per thread.
#pragma once

#include <winapi/ComInterfaces.h>
#include <winapi/Export.h>

extern "C" {

// A new, empty error object.
WINAPI_EXPORT HRESULT CreateErrorInfo(ICreateErrorInfo **pperrinfo);
// Makes `perrinfo` (which may be null) the thread's error object; `dwReserved` must be 0.
WINAPI_EXPORT HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo *perrinfo);
// Hands over the thread's error object and clears it; S_FALSE and null when there is none.
WINAPI_EXPORT HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo **pperrinfo);

}  // extern "C"
