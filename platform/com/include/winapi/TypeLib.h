// Loading and registering type libraries, and calls through a table of functions whose argument
// types are known only at run time.
//
// A type library is compiled at build time from its source into a binary image; the image is
// carried in the module (ELF section ".tresk_typelib", or ".tresk_typelibN" for its type library
// resource N) and written beside it as a .tlb file.
#pragma once

#include <winapi/Export.h>
#include <winapi/TypeInfo.h>

extern "C" {

// `szFile` is a .tlb file or a module that carries an image; "module\N" that is no file is the
// module's type library resource N. "stdole2.tlb" that is no file is the runtime's own standard
// library (IUnknown, IDispatch). A missing file or resource gives TYPE_E_CANTLOADLIBRARY; a
// corrupt image TYPE_E_INVDATAREAD or TYPE_E_UNSUPFORMAT.
WINAPI_EXPORT HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib **pptlib);
// The library registered under TypeLib\{libid}\{major.minor}: the same major version and the
// highest minor version at least `wVerMinor`. Failure: TYPE_E_LIBNOTREGISTERED.
WINAPI_EXPORT HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                     ITypeLib **pptlib);
// Writes TypeLib\{libid}\{major.minor} and Interface\{iid} for each dual or automation interface.
WINAPI_EXPORT HRESULT RegisterTypeLib(ITypeLib *ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
// Removes those keys again; TYPE_E_REGISTRYACCESS when the version is not registered.
WINAPI_EXPORT HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                        SYSKIND syskind);

// Calls the function in slot `oVft / sizeof(void *)` of the table of `pvInstance`, which is
// passed first, or the function at address `oVft` when `pvInstance` is null. The arguments are
// the values of `prgpvarg` passed as the types `prgvt` (VT_VARIANT passes the whole VARIANT;
// VT_BYREF types pass the pointer). The result, of type `vtReturn`, goes to `pvargResult`.
WINAPI_EXPORT HRESULT DispCallFunc(void *pvInstance, ULONG_PTR oVft, CALLCONV cc,
                                   VARTYPE vtReturn, UINT cActuals, VARTYPE *prgvt,
                                   VARIANTARG **prgpvarg, VARIANT *pvargResult);

}  // extern "C"
