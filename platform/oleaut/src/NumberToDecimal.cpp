// Conversions to VT_CY and VT_DECIMAL.
#include "DecimalText.h"
#include "Number.h"

namespace oleaut {

namespace {

// The number as an exact decimal.
HRESULT ToScaled(const Number &number, ScaledDecimal *value) {
    // Signed and Boolean both keep their value in `whole`, so they share one path.
    switch (number.kind) {
        case Number::Kind::Signed:
        case Number::Kind::Boolean:
            *value = ScaledFromSigned(number.whole);
            return S_OK;
        case Number::Kind::Unsigned:
            *value = ScaledFromWhole(false, number.natural);
            return S_OK;
        case Number::Kind::Single:
            // A Single is held widened in the double `real`; narrowing it gives back exactly the
            // float it was, so the conversion made for single precision sees the original value.
            return ScaledFromSingle(static_cast<float>(number.real), value);
        case Number::Kind::Double:
            return ScaledFromDouble(number.real, value);
        case Number::Kind::Decimal:
            *value = number.decimal;
            return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

}  // namespace

// Two steps can fail here: making the exact decimal, then fitting it to a CY. When the first
// fails, `*value` is not touched.
HRESULT ToCurrency(const Number &number, CY *value) {
    ScaledDecimal scaled;
    HRESULT result = ToScaled(number, &scaled);
    if (FAILED(result)) return result;
    return CurrencyFromScaled(scaled, value);
}

// DecimalFromScaled reports no status, so a failure can only come from ToScaled, and `*value` then
// keeps what it held.
HRESULT ToDecimal(const Number &number, DECIMAL *value) {
    ScaledDecimal scaled;
    HRESULT result = ToScaled(number, &scaled);
    if (SUCCEEDED(result)) *value = DecimalFromScaled(scaled);
    return result;
}

}  // namespace oleaut
