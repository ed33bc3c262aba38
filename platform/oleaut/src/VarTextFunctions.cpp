// The exported conversions between text and values, with the rules of ValueText.h. The locale
// and the flags other than the Boolean words and the date or time alone change nothing: every
// locale is English (United States).
#include <cstring>

#include "DateText.h"
#include "ValueText.h"

namespace {

// Parses into a local VARIANT and copies the result out only on success, so a failed parse leaves
// *out as it was. Target has to be the C type that `type` stores, since nothing here compares the
// two.
template <typename Target>
HRESULT FromText(LPCOLESTR text, VARTYPE type, Target *out) {
    if (out == nullptr) return E_INVALIDARG;
    VARIANT value;
    HRESULT status = oleaut::ValueFromText(text, type, &value);
    // The plain value members of the union start at one address, so llVal serves as the source for
    // each of them and sizeof(Target) picks the width: one byte for VT_I1, two for VT_BOOL, eight
    // for VT_CY. DECIMAL lies elsewhere in a VARIANT, which is why VarDecFromStr does not come
    // through here.
    if (SUCCEEDED(status)) std::memcpy(out, &value.llVal, sizeof(Target));
    return status;
}

// The reverse of FromText: wraps the raw value in a VARIANT and lets TextFromValue format it. The
// callers pass plain values, so the VARIANT owns nothing and needs no VariantClear.
template <typename Source>
HRESULT ToText(VARTYPE type, const Source &source, ULONG flags, BSTR *out) {
    if (out == nullptr) return E_INVALIDARG;
    VARIANT value;
    VariantInit(&value);
    // VariantInit sets only vt, so for a narrow Source the rest of the union stays indeterminate:
    // a SHORT fills two bytes. The member that `type` names is the only one that may be read
    // afterwards.
    std::memcpy(&value.llVal, &source, sizeof(Source));
    value.vt = type;
    return oleaut::TextFromValue(value, flags, out);
}

}  // namespace

extern "C" {

HRESULT VarI1FromStr(LPCOLESTR strIn, LCID, ULONG, CHAR *pcOut) {
    return FromText(strIn, VT_I1, pcOut);
}

HRESULT VarUI1FromStr(LPCOLESTR strIn, LCID, ULONG, BYTE *pbOut) {
    return FromText(strIn, VT_UI1, pbOut);
}

HRESULT VarI2FromStr(LPCOLESTR strIn, LCID, ULONG, SHORT *psOut) {
    return FromText(strIn, VT_I2, psOut);
}

HRESULT VarUI2FromStr(LPCOLESTR strIn, LCID, ULONG, USHORT *puiOut) {
    return FromText(strIn, VT_UI2, puiOut);
}

HRESULT VarI4FromStr(LPCOLESTR strIn, LCID, ULONG, LONG *plOut) {
    return FromText(strIn, VT_I4, plOut);
}

HRESULT VarUI4FromStr(LPCOLESTR strIn, LCID, ULONG, ULONG *pulOut) {
    return FromText(strIn, VT_UI4, pulOut);
}

HRESULT VarI8FromStr(LPCOLESTR strIn, LCID, ULONG, LONGLONG *pi64Out) {
    return FromText(strIn, VT_I8, pi64Out);
}

HRESULT VarUI8FromStr(LPCOLESTR strIn, LCID, ULONG, ULONGLONG *pi64Out) {
    return FromText(strIn, VT_UI8, pi64Out);
}

HRESULT VarR4FromStr(LPCOLESTR strIn, LCID, ULONG, FLOAT *pfltOut) {
    return FromText(strIn, VT_R4, pfltOut);
}

HRESULT VarR8FromStr(LPCOLESTR strIn, LCID, ULONG, DOUBLE *pdblOut) {
    return FromText(strIn, VT_R8, pdblOut);
}

HRESULT VarCyFromStr(LPCOLESTR strIn, LCID, ULONG, CY *pcyOut) {
    return FromText(strIn, VT_CY, pcyOut);
}

// Goes straight to ParseDate because dwFlags has to reach the parser, and FromText takes no flags.
HRESULT VarDateFromStr(LPCOLESTR strIn, LCID, ULONG dwFlags, DATE *pdateOut) {
    if (pdateOut == nullptr) return E_INVALIDARG;
    return oleaut::ParseDate(strIn, dwFlags, pdateOut);
}

HRESULT VarBoolFromStr(LPCOLESTR strIn, LCID, ULONG, VARIANT_BOOL *pboolOut) {
    return FromText(strIn, VT_BOOL, pboolOut);
}

// Copies the DECIMAL as a whole instead of using FromText, because decVal overlays the entire
// VARIANT and not just the value union. On failure *pdecOut is not touched.
HRESULT VarDecFromStr(LPCOLESTR strIn, LCID, ULONG, DECIMAL *pdecOut) {
    if (pdecOut == nullptr) return E_INVALIDARG;
    VARIANT value;
    HRESULT status = oleaut::ValueFromText(strIn, VT_DECIMAL, &value);
    if (FAILED(status)) return status;
    *pdecOut = value.decVal;
    // wReserved occupies the same two bytes as the VARIANT's vt, so the copy brings the type word
    // along; it is cleared here so that the caller gets a DECIMAL without it.
    pdecOut->wReserved = 0;
    return S_OK;
}

HRESULT VarBstrFromI1(CHAR cIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_I1, cIn, dwFlags, pbstrOut);
}

HRESULT VarBstrFromUI1(BYTE bVal, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_UI1, bVal, dwFlags, pbstrOut);
}

HRESULT VarBstrFromI2(SHORT iVal, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_I2, iVal, dwFlags, pbstrOut);
}

HRESULT VarBstrFromUI2(USHORT uiIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_UI2, uiIn, dwFlags, pbstrOut);
}

HRESULT VarBstrFromI4(LONG lIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_I4, lIn, dwFlags, pbstrOut);
}

HRESULT VarBstrFromUI4(ULONG ulIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_UI4, ulIn, dwFlags, pbstrOut);
}

HRESULT VarBstrFromI8(LONGLONG i64In, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_I8, i64In, dwFlags, pbstrOut);
}

HRESULT VarBstrFromUI8(ULONGLONG ui64In, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_UI8, ui64In, dwFlags, pbstrOut);
}

HRESULT VarBstrFromR4(FLOAT fltIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_R4, fltIn, dwFlags, pbstrOut);
}

HRESULT VarBstrFromR8(DOUBLE dblIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_R8, dblIn, dwFlags, pbstrOut);
}

HRESULT VarBstrFromCy(CY cyIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_CY, cyIn, dwFlags, pbstrOut);
}

HRESULT VarBstrFromDate(DATE dateIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_DATE, dateIn, dwFlags, pbstrOut);
}

HRESULT VarBstrFromBool(VARIANT_BOOL boolIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    return ToText(VT_BOOL, boolIn, dwFlags, pbstrOut);
}

// The value comes by pointer, so both pointers are checked before anything is read.
HRESULT VarBstrFromDec(const DECIMAL *pdecIn, LCID, ULONG dwFlags, BSTR *pbstrOut) {
    if (pdecIn == nullptr || pbstrOut == nullptr) return E_INVALIDARG;
    VARIANT value;
    value.decVal = *pdecIn;
    // Assigning decVal overwrites vt with the caller's wReserved, so the type has to be set after
    // the copy; in the other order the type word would be lost.
    value.vt = VT_DECIMAL;
    return oleaut::TextFromValue(value, dwFlags, pbstrOut);
}

}  // extern "C"
