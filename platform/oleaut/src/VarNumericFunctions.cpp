// The exported numeric conversions of one type to another, with the rules of Number.h.
#include "Number.h"

using oleaut::Number;

extern "C" {

// ToSigned checks the number against 32 bits while it is held in 64, so the cast to LONG loses
// nothing. *plOut keeps its old value on failure.
HRESULT VarI4FromR8(DOUBLE dblIn, LONG *plOut) {
    if (plOut == nullptr) return E_INVALIDARG;
    std::int64_t value;
    HRESULT result = oleaut::ToSigned(oleaut::DoubleNumber(dblIn), 32, &value);
    if (SUCCEEDED(result)) *plOut = static_cast<LONG>(value);
    return result;
}

HRESULT VarR8FromCy(CY cyIn, DOUBLE *pdblOut) {
    if (pdblOut == nullptr) return E_INVALIDARG;
    *pdblOut = oleaut::ToDouble(oleaut::CurrencyNumber(cyIn));
    return S_OK;
}

HRESULT VarR8FromDec(const DECIMAL *pdecIn, DOUBLE *pdblOut) {
    if (pdecIn == nullptr || pdblOut == nullptr) return E_INVALIDARG;
    Number number;
    HRESULT result = oleaut::DecimalNumber(*pdecIn, &number);
    if (SUCCEEDED(result)) *pdblOut = oleaut::ToDouble(number);
    return result;
}

HRESULT VarCyFromI4(LONG lIn, CY *pcyOut) {
    if (pcyOut == nullptr) return E_INVALIDARG;
    return oleaut::ToCurrency(oleaut::SignedNumber(lIn), pcyOut);
}

// ToCurrency takes the caller's pointer directly, and its status is returned as it is.
HRESULT VarCyFromR8(DOUBLE dblIn, CY *pcyOut) {
    if (pcyOut == nullptr) return E_INVALIDARG;
    return oleaut::ToCurrency(oleaut::DoubleNumber(dblIn), pcyOut);
}

// Either of two steps can fail: reading the DECIMAL, then fitting the number into a CY. The first
// failure returns early, because `number` may be used only after a successful read.
HRESULT VarCyFromDec(const DECIMAL *pdecIn, CY *pcyOut) {
    if (pdecIn == nullptr || pcyOut == nullptr) return E_INVALIDARG;
    Number number;
    HRESULT result = oleaut::DecimalNumber(*pdecIn, &number);
    if (FAILED(result)) return result;
    return oleaut::ToCurrency(number, pcyOut);
}

HRESULT VarDecFromI4(LONG lIn, DECIMAL *pdecOut) {
    if (pdecOut == nullptr) return E_INVALIDARG;
    return oleaut::ToDecimal(oleaut::SignedNumber(lIn), pdecOut);
}

HRESULT VarDecFromR8(DOUBLE dblIn, DECIMAL *pdecOut) {
    if (pdecOut == nullptr) return E_INVALIDARG;
    return oleaut::ToDecimal(oleaut::DoubleNumber(dblIn), pdecOut);
}

HRESULT VarDecFromCy(CY cyIn, DECIMAL *pdecOut) {
    if (pdecOut == nullptr) return E_INVALIDARG;
    return oleaut::ToDecimal(oleaut::CurrencyNumber(cyIn), pdecOut);
}

}  // extern "C"
