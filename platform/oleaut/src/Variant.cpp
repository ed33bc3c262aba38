// VARIANT lifetime: initialising, clearing and deep copying. A VARIANT owns its BSTR, its
// SAFEARRAY (with everything in it) and one reference to its interface; by reference it owns
// nothing.
#include "Bstr.h"
#include "VarTypes.h"

namespace {

bool IsByReference(VARTYPE vt) {
    return (vt & VT_BYREF) != 0;
}
bool IsArray(VARTYPE vt) {
    return (vt & VT_ARRAY) != 0;
}

// Makes a shallow copy own its contents: duplicates what `source` owns into `copy`.
HRESULT TakeOwnership(const VARIANT &source, VARIANT &copy) {
    if (IsByReference(source.vt)) return S_OK;
    if (IsArray(source.vt)) return SafeArrayCopy(source.parray, &copy.parray);
    switch (source.vt) {
        case VT_BSTR:
            return oleaut::DuplicateBstr(source.bstrVal, &copy.bstrVal);
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (source.punkVal != nullptr) source.punkVal->AddRef();
            return S_OK;
        default:
            return S_OK;
    }
}

}  // namespace

extern "C" {

void VariantInit(VARIANTARG *pvarg) {
    pvarg->vt = VT_EMPTY;
}

// DISP_E_BADVARTYPE for a type word that a VARIANT cannot carry; DISP_E_ARRAYISLOCKED when
// its array is locked. On failure the VARIANT is unchanged.
HRESULT VariantClear(VARIANTARG *pvarg) {
    if (pvarg == nullptr) return E_INVALIDARG;
    if (!oleaut::IsValidVariantType(pvarg->vt)) return DISP_E_BADVARTYPE;
    if (IsArray(pvarg->vt) && !IsByReference(pvarg->vt)) {
        HRESULT result = SafeArrayDestroy(pvarg->parray);
        if (FAILED(result)) return result;
    } else if (pvarg->vt == VT_BSTR) {
        SysFreeString(pvarg->bstrVal);
    } else if ((pvarg->vt == VT_UNKNOWN || pvarg->vt == VT_DISPATCH) && pvarg->punkVal != nullptr) {
        pvarg->punkVal->Release();
    }
    pvarg->vt = VT_EMPTY;
    return S_OK;
}

// The destination is cleared first; a by-reference source is copied as the reference.
// On failure after the clear the destination is VT_EMPTY.
HRESULT VariantCopy(VARIANTARG *pvargDest, const VARIANTARG *pvargSrc) {
    if (pvargDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
    if (pvargDest == pvargSrc) return S_OK;
    if (!oleaut::IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    HRESULT result = VariantClear(pvargDest);
    if (FAILED(result)) return result;
    VARIANT copy = *pvargSrc;
    result = TakeOwnership(*pvargSrc, copy);
    if (FAILED(result)) return result;
    *pvargDest = copy;
    return S_OK;
}

}  // extern "C"
