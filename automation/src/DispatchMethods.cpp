// IDispatch of IZavrix and IZavrix2: names, arguments and calls as the type information of
// IZavrix2 describes them.
#include "TypeInfoCache.h"
#include "Zavrix.h"

// Late-bound calls are answered from cached type information: names become dispatch identifiers
// there, and Invoke lets the type information unpack the arguments and call the method. The cached
// pointers are borrowed, so only GetTypeInfo, which hands one to a client, adds a reference.
HRESULT Zavrix::GetTypeInfoCount(UINT *pctinfo) {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

HRESULT Zavrix::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo **ppTInfo) {
    if (ppTInfo == nullptr) return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0) return DISP_E_BADINDEX;
    const HRESULT status = GetZavrixTypeInfo(lcid, ppTInfo);
    if (SUCCEEDED(status)) (*ppTInfo)->AddRef();
    return status;
}

HRESULT Zavrix::GetIDsOfNames(REFIID, LPOLESTR *rgszNames, UINT cNames, LCID lcid,
                              DISPID *rgDispId) {
    ITypeInfo *type = nullptr;
    const HRESULT status = GetZavrixTypeInfo(lcid, &type);
    return FAILED(status) ? status : type->GetIDsOfNames(rgszNames, cNames, rgDispId);
}

HRESULT Zavrix::Invoke(DISPID dispIdMember, REFIID, LCID lcid, WORD wFlags, DISPPARAMS *pDispParams,
                       VARIANT *pVarResult, EXCEPINFO *pExcepInfo, UINT *puArgErr) {
    ITypeInfo *type = nullptr;
    // The type information is chosen by the member's identifier as well as by the locale.
    const HRESULT status = GetZavrixTypeInfoOf(lcid, dispIdMember, &type);
    if (FAILED(status)) return status;
    // ITypeInfo::Invoke calls through the table of functions, so the pointer must be exactly the
    // IZavrix2 one.
    return type->Invoke(static_cast<IZavrix2 *>(this), dispIdMember, wFlags, pDispParams,
                        pVarResult, pExcepInfo, puArgErr);
}
