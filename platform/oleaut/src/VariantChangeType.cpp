// Changing a VARIANT's type. Supported: a copy when the type stays; any value but an array to
// VT_EMPTY; VT_EMPTY to VT_NULL, to an empty BSTR and to the zero of every numeric type; every
// numeric type (VT_BOOL, VT_DATE, VT_CY and VT_DECIMAL included) to every other with the published
// range checks and rounding; VT_BSTR to every numeric type and back by the rules of ValueText.h.
// Everything else is DISP_E_TYPEMISMATCH. Of the flags only VARIANT_ALPHABOOL and
// VARIANT_LOCALBOOL change anything (VT_BOOL to text); the locale changes nothing.
#include "Number.h"
#include "VarTypes.h"
#include "ValueText.h"
#include "VariantValue.h"

namespace {

HRESULT EmptyString(VARIANT *result) {
    result->bstrVal = SysAllocString(u"");
    if (result->bstrVal == nullptr) return E_OUTOFMEMORY;
    result->vt = VT_BSTR;
    return S_OK;
}

HRESULT ConvertToText(const VARIANT &value, USHORT flags, VARIANT *result) {
    HRESULT status = oleaut::TextFromValue(value, flags, &result->bstrVal);
    if (SUCCEEDED(status)) result->vt = VT_BSTR;
    return status;
}

HRESULT ConvertNumber(const VARIANT &value, VARTYPE type, VARIANT *result) {
    oleaut::Number number;
    HRESULT status = oleaut::ReadNumber(value, &number);
    if (FAILED(status)) return status;
    return oleaut::WriteNumber(number, type, result);
}

// The converted value in `result`, which owns its contents.
HRESULT Convert(const VARIANT &value, VARTYPE type, USHORT flags, VARIANT *result) {
    if (value.vt == type) return VariantCopy(result, &value);
    if ((value.vt & VT_ARRAY) != 0 || (type & VT_ARRAY) != 0) return DISP_E_TYPEMISMATCH;
    if (type == VT_EMPTY) return S_OK;
    if (value.vt == VT_EMPTY && type == VT_NULL) {
        result->vt = VT_NULL;
        return S_OK;
    }
    if (value.vt == VT_EMPTY && type == VT_BSTR) return EmptyString(result);
    bool toNumber = oleaut::IsNumericType(type);
    if (value.vt == VT_BSTR && toNumber) return oleaut::ValueFromText(value.bstrVal, type, result);
    if (type == VT_BSTR && oleaut::IsNumericType(value.vt)) {
        return ConvertToText(value, flags, result);
    }
    if (toNumber) return ConvertNumber(value, type, result);
    return DISP_E_TYPEMISMATCH;
}

}  // namespace

extern "C" {

// The destination may be the source. On failure the destination is unchanged.
HRESULT VariantChangeTypeEx(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, LCID,
                            USHORT wFlags, VARTYPE vt) {
    if (pvargDest == nullptr || pvarSrc == nullptr) return E_INVALIDARG;
    if (!oleaut::IsValidVariantType(pvarSrc->vt)) return DISP_E_BADVARTYPE;
    if ((vt & VT_BYREF) != 0 || !oleaut::IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
    VARIANT value;
    HRESULT status = oleaut::ReadValue(*pvarSrc, &value);
    if (FAILED(status)) return status;
    VARIANT result;
    VariantInit(&result);
    status = Convert(value, vt, wFlags, &result);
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
