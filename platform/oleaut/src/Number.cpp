/*
 * Moves numeric values between VARIANTs and the tagged Number, so that a conversion between two
 * types needs one read and one write and no code for the pair. ReadNumber picks the kind from the
 * VARIANT's type, and the kind tells later conversions which field holds the value. WriteNumber
 * goes through StoreValue, where the target type selects the union member and the range, and
 * commits the result only once the conversion has succeeded.
 */
#include "Number.h"

namespace oleaut {

namespace {

// VARIANT_TRUE is -1, so `whole` alone could not be told from an ordinary -1, which is out of
// range for an unsigned type. The separate kind keeps the two apart.
Number BooleanNumber(VARIANT_BOOL value) {
    Number number = SignedNumber(value);
    number.kind = Number::Kind::Boolean;
    return number;
}

// Widening to double is exact, but the kind must still record the float: 0.1f has the shortest
// digits 0.1 as a single and 0.10000000149011612 as a double.
Number SingleNumber(float value) {
    Number number = DoubleNumber(value);
    number.kind = Number::Kind::Single;
    return number;
}

// The range check happens in 64 bits, and the cast then narrows, so `bits` must match the width of
// Target. On failure `value` is not read and the target stays as it was.
template <typename Target>
HRESULT StoreSigned(const Number &number, int bits, Target *target) {
    std::int64_t value;
    HRESULT result = ToSigned(number, bits, &value);
    if (SUCCEEDED(result)) *target = static_cast<Target>(value);
    return result;
}

template <typename Target>
HRESULT StoreUnsigned(const Number &number, int bits, Target *target) {
    std::uint64_t value;
    HRESULT result = ToUnsigned(number, bits, &value);
    if (SUCCEEDED(result)) *target = static_cast<Target>(value);
    return result;
}

// decVal overlays the whole VARIANT, its type word included, so this assignment also overwrites
// vt. WriteNumber sets the type afterwards.
HRESULT StoreDecimal(const Number &number, VARIANT *result) {
    DECIMAL value;
    HRESULT status = ToDecimal(number, &value);
    if (SUCCEEDED(status)) result->decVal = value;
    return status;
}

// Fills in the union member only and leaves vt to WriteNumber. The cases are the same types that
// IsNumericType accepts; a type added to one belongs in the other and in ReadNumber.
HRESULT StoreValue(const Number &number, VARTYPE type, VARIANT *result) {
    switch (type) {
        case VT_I1:
            return StoreSigned(number, 8, &result->cVal);
        case VT_I2:
            return StoreSigned(number, 16, &result->iVal);
        case VT_I4:
            return StoreSigned(number, 32, &result->lVal);
        case VT_INT:
            return StoreSigned(number, 32, &result->intVal);
        case VT_I8:
            return StoreSigned(number, 64, &result->llVal);
        case VT_UI1:
            return StoreUnsigned(number, 8, &result->bVal);
        case VT_UI2:
            return StoreUnsigned(number, 16, &result->uiVal);
        case VT_UI4:
            return StoreUnsigned(number, 32, &result->ulVal);
        case VT_UINT:
            return StoreUnsigned(number, 32, &result->uintVal);
        case VT_UI8:
            return StoreUnsigned(number, 64, &result->ullVal);
        case VT_BOOL:
            result->boolVal = ToBoolean(number);
            return S_OK;
        case VT_R4:
            return ToSingle(number, &result->fltVal);
        case VT_R8:
            result->dblVal = ToDouble(number);
            return S_OK;
        case VT_DATE:
            return ToDate(number, &result->date);
        case VT_CY:
            return ToCurrency(number, &result->cyVal);
        case VT_DECIMAL:
            return StoreDecimal(number, result);
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

}  // namespace

// As in the other constructors below, `Number number{}` zeroes the fields that the kind does not
// use, so a copy never reads indeterminate values.
Number SignedNumber(std::int64_t value) {
    Number number{};
    number.kind = Number::Kind::Signed;
    number.whole = value;
    return number;
}

Number UnsignedNumber(std::uint64_t value) {
    Number number{};
    number.kind = Number::Kind::Unsigned;
    number.natural = value;
    return number;
}

Number ScaledNumber(const ScaledDecimal &value) {
    Number number{};
    number.kind = Number::Kind::Decimal;
    number.decimal = value;
    return number;
}

Number DoubleNumber(double value) {
    Number number{};
    number.kind = Number::Kind::Double;
    number.real = value;
    return number;
}

// There is no currency kind: 1.5 is held in a CY as 15000 and becomes the decimal 15000 with scale
// 4, after which nothing marks it as currency.
Number CurrencyNumber(CY value) {
    return ScaledNumber(ScaledFromCurrency(value));
}

// Resets `number` before the DECIMAL is checked, so its earlier value is lost even when this
// fails.
HRESULT DecimalNumber(const DECIMAL &value, Number *number) {
    *number = Number{};
    number->kind = Number::Kind::Decimal;
    return ScaledFromDecimal(value, &number->decimal);
}

// Compares the whole type word, so a type combined with VT_BYREF or VT_ARRAY is not numeric.
// VT_EMPTY is not either, although ReadNumber accepts it.
bool IsNumericType(VARTYPE type) {
    switch (type) {
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_INT:
        case VT_I8:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_UINT:
        case VT_UI8:
        case VT_BOOL:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_CY:
        case VT_DECIMAL:
            return true;
        default:
            return false;
    }
}

// A type mismatch leaves `number` untouched; a malformed DECIMAL does not, as DecimalNumber resets
// it first.
HRESULT ReadNumber(const VARIANT &value, Number *number) {
    switch (value.vt) {
        case VT_EMPTY:
            *number = SignedNumber(0);
            return S_OK;
        // Plain char may be unsigned, depending on the platform and compiler settings; the cast
        // makes the byte 0xFF read as -1 in either case.
        case VT_I1:
            *number = SignedNumber(static_cast<std::int8_t>(value.cVal));
            return S_OK;
        case VT_I2:
            *number = SignedNumber(value.iVal);
            return S_OK;
        case VT_I4:
            *number = SignedNumber(value.lVal);
            return S_OK;
        case VT_INT:
            *number = SignedNumber(value.intVal);
            return S_OK;
        case VT_I8:
            *number = SignedNumber(value.llVal);
            return S_OK;
        case VT_UI1:
            *number = UnsignedNumber(value.bVal);
            return S_OK;
        case VT_UI2:
            *number = UnsignedNumber(value.uiVal);
            return S_OK;
        case VT_UI4:
            *number = UnsignedNumber(value.ulVal);
            return S_OK;
        case VT_UINT:
            *number = UnsignedNumber(value.uintVal);
            return S_OK;
        case VT_UI8:
            *number = UnsignedNumber(value.ullVal);
            return S_OK;
        case VT_BOOL:
            *number = BooleanNumber(value.boolVal);
            return S_OK;
        case VT_R4:
            *number = SingleNumber(value.fltVal);
            return S_OK;
        case VT_R8:
            *number = DoubleNumber(value.dblVal);
            return S_OK;
        // A date is read as its plain count of days, without a range check; the limits on years
        // apply when a DATE is written.
        case VT_DATE:
            *number = DoubleNumber(value.date);
            return S_OK;
        case VT_CY:
            *number = CurrencyNumber(value.cyVal);
            return S_OK;
        case VT_DECIMAL:
            return DecimalNumber(value.decVal, number);
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Converts into a local VARIANT so that a failure leaves `result` unchanged. On success the old
// contents are overwritten without VariantClear, so a string or interface held there must be
// released beforehand. `result` may be the VARIANT the number was read from, since Number holds
// copies and no pointers.
HRESULT WriteNumber(const Number &number, VARTYPE type, VARIANT *result) {
    VARIANT value;
    VariantInit(&value);
    HRESULT status = StoreValue(number, type, &value);
    if (FAILED(status)) return status;
    *result = value;
    result->vt = type;  // after the value: a DECIMAL's reserved word is the type word
    return S_OK;
}

}  // namespace oleaut
