// GUIDs as interface and class identifiers, their text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
// and the published identifiers of the runtime's interfaces.
#pragma once

#include <cstring>

#include <winapi/ComBase.h>
#include <winapi/Export.h>
#include <winapi/OleTypes.h>

using CLSID = GUID;
using REFGUID = const GUID &;
using REFCLSID = const CLSID &;
using LPCLSID = CLSID *;
using LPIID = IID *;

inline BOOL IsEqualGUID(REFGUID first, REFGUID second) {
    return std::memcmp(&first, &second, sizeof(GUID)) == 0;
}
inline BOOL IsEqualIID(REFIID first, REFIID second) {
    return IsEqualGUID(first, second);
}
inline BOOL IsEqualCLSID(REFCLSID first, REFCLSID second) {
    return IsEqualGUID(first, second);
}
inline bool operator==(const GUID &first, const GUID &second) {
    return IsEqualGUID(first, second) != 0;
}

// Characters of the braced text form, terminator included.
constexpr int GUID_STRING_LENGTH = 39;

extern "C" {

// Writes the braced text form; returns the characters written with the terminator, or 0 when
// `cchMax` is too small.
WINAPI_EXPORT int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// The braced form, or else a ProgID; a null text is GUID_NULL. Failure: CO_E_CLASSSTRING.
WINAPI_EXPORT HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
// The braced form only; a null text is GUID_NULL. Failure: E_INVALIDARG.
WINAPI_EXPORT HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);

WINAPI_EXPORT extern const GUID GUID_NULL;
WINAPI_EXPORT extern const IID IID_NULL;
WINAPI_EXPORT extern const IID IID_IUnknown;
WINAPI_EXPORT extern const IID IID_IDispatch;
WINAPI_EXPORT extern const IID IID_IClassFactory;
WINAPI_EXPORT extern const IID IID_ISupportErrorInfo;
WINAPI_EXPORT extern const IID IID_IErrorInfo;
WINAPI_EXPORT extern const IID IID_ICreateErrorInfo;
WINAPI_EXPORT extern const IID IID_ITypeLib;
WINAPI_EXPORT extern const IID IID_ITypeInfo;
WINAPI_EXPORT extern const IID IID_ITypeComp;

}  // extern "C"
