// Changing a VARIANT's type. Supported: a copy when the type stays; any value but an array,
// VT_NULL and VT_ERROR to VT_EMPTY; VT_EMPTY and every numeric type to VT_NULL; VT_EMPTY to an
// empty BSTR and to the zero of every numeric type; every numeric type (VT_BOOL, VT_DATE, VT_CY
// and VT_DECIMAL included) to every other with the published range checks and rounding, except
// that integers of one size take each other's bits (VT_I1 -1 is VT_UI1 255) and VT_CY to VT_I8
// keeps the published quirk below; VT_BSTR to every numeric type and back by the rules of
// ValueText.h. Everything else is DISP_E_TYPEMISMATCH. Of the flags only VARIANT_ALPHABOOL and
// VARIANT_LOCALBOOL (VT_BOOL to text) and VAR_DATEVALUEONLY and VAR_TIMEVALUEONLY (VT_DATE to
// text) change anything; the locale changes nothing.
#include <winapi/Owners.h>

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

// The width in bits of an integer type; 0 for any other type.
int IntegerWidth(VARTYPE type) {
    switch (type) {
        case VT_I1:
        case VT_UI1:
            return 8;
        case VT_I2:
        case VT_UI2:
            return 16;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return 32;
        case VT_I8:
        case VT_UI8:
            return 64;
        default:
            return 0;
    }
}

// Integers of one size, signed or not, change type by taking each other's bits, as the union
// holds them: VT_UINT 4294967295 is VT_I4 -1.
bool SharesBits(VARTYPE from, VARTYPE to) {
    int width = IntegerWidth(from);
    return width != 0 && width == IntegerWidth(to);
}

// The published conversion of a negative VT_CY to VT_I8 drops the fraction and then subtracts
// one, whole amounts included: -128.0000 is -129 and -0.5 is -1. Callers rely on the published
// results, so this quirk is kept; amounts from 0 up round half to even as everywhere else.
bool IsNegativeCurrencyToI8(const VARIANT &value, VARTYPE type) {
    return value.vt == VT_CY && type == VT_I8 && value.cyVal.int64 < 0;
}

HRESULT NegativeCurrencyToI8(CY value, VARIANT *result) {
    constexpr LONGLONG kUnitsPerWhole = 10000;
    result->llVal = value.int64 / kUnitsPerWhole - 1;
    result->vt = VT_I8;
    return S_OK;
}

HRESULT ConvertNumber(const VARIANT &value, VARTYPE type, VARIANT *result) {
    if (SharesBits(value.vt, type)) {
        *result = value;
        result->vt = type;
        return S_OK;
    }
    if (IsNegativeCurrencyToI8(value, type)) return NegativeCurrencyToI8(value.cyVal, result);
    oleaut::Number number;
    HRESULT status = oleaut::ReadNumber(value, &number);
    if (FAILED(status)) return status;
    return oleaut::WriteNumber(number, type, result);
}

// VT_NULL and VT_ERROR have no empty form; every other value that is not an array has.
bool MayBecomeEmpty(VARTYPE type) {
    return type != VT_NULL && type != VT_ERROR;
}

// The converted value in `result`, which owns its contents.
HRESULT Convert(const VARIANT &value, VARTYPE type, USHORT flags, VARIANT *result) {
    if (value.vt == type) return VariantCopy(result, &value);
    if ((value.vt & VT_ARRAY) != 0 || (type & VT_ARRAY) != 0) return DISP_E_TYPEMISMATCH;
    if (type == VT_EMPTY) return MayBecomeEmpty(value.vt) ? S_OK : DISP_E_TYPEMISMATCH;
    if (type == VT_NULL && (value.vt == VT_EMPTY || oleaut::IsNumericType(value.vt))) {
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
    winapi::OwnedVariant result;
    status = Convert(value, vt, wFlags, &result);
    if (FAILED(status)) return status;
    status = VariantClear(pvargDest);
    if (FAILED(status)) return status;
    *pvargDest = result.Take();
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, USHORT wFlags,
                          VARTYPE vt) {
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_SYSTEM_DEFAULT, wFlags, vt);
}

}  // extern "C"
