// Changing a VARIANT's type. Supported: a copy when the type stays; any value but an array to
// VT_EMPTY; VT_EMPTY to VT_NULL, to an empty BSTR and to the zero of every numeric type; every
// numeric type (VT_BOOL, VT_DATE, VT_CY and VT_DECIMAL included) to every other with the published
// range checks and rounding. Everything else, strings included, is DISP_E_TYPEMISMATCH.
// The flags and the locale change nothing for these conversions.
#include "Number.h"
#include "VarTypes.h"
#include "VariantValue.h"

namespace {

HRESULT EmptyString(VARIANT *result) {
    result->bstrVal = SysAllocString(u"");
    if (result->bstrVal == nullptr) return E_OUTOFMEMORY;
    result->vt = VT_BSTR;
    return S_OK;
}

HRESULT ConvertNumber(const VARIANT &value, VARTYPE type, VARIANT *result) {
    oleaut::Number number;
    HRESULT status = oleaut::ReadNumber(value, &number);
    if (FAILED(status)) return status;
    return oleaut::WriteNumber(number, type, result);
}

// The converted value in `result`, which owns its contents.
HRESULT Convert(const VARIANT &value, VARTYPE type, VARIANT *result) {
    if (value.vt == type) return VariantCopy(result, &value);
    if ((value.vt & VT_ARRAY) != 0 || (type & VT_ARRAY) != 0) return DISP_E_TYPEMISMATCH;
    if (type == VT_EMPTY) return S_OK;
    if (value.vt == VT_EMPTY && type == VT_NULL) {
        result->vt = VT_NULL;
        return S_OK;
    }
    if (value.vt == VT_EMPTY && type == VT_BSTR) return EmptyString(result);
    if (oleaut::IsNumericType(type)) return ConvertNumber(value, type, result);
    return DISP_E_TYPEMISMATCH;
}

}  // namespace

extern "C" {

// The destination may be the source. On failure the destination is unchanged.
HRESULT VariantChangeTypeEx(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, LCID, USHORT,
                            VARTYPE vt) {
    if (pvargDest == nullptr || pvarSrc == nullptr) return E_INVALIDARG;
    if (!oleaut::IsValidVariantType(pvarSrc->vt)) return DISP_E_BADVARTYPE;
    if ((vt & VT_BYREF) != 0 || !oleaut::IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
    VARIANT value;
    HRESULT status = oleaut::ReadValue(*pvarSrc, &value);
    if (FAILED(status)) return status;
    VARIANT result;
    VariantInit(&result);
    status = Convert(value, vt, &result);
    if (FAILED(status)) return status;
    status = VariantClear(pvargDest);
    if (FAILED(status)) {
        VariantClear(&result);
        return status;
    }
    *pvargDest = result;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, USHORT wFlags,
                          VARTYPE vt) {
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_SYSTEM_DEFAULT, wFlags, vt);
}

}  // extern "C"
