// A number taken out of a VARIANT in the form that converts from it exactly, and its conversions
// to every numeric VARIANT type with the published range checks:
// - to integers: rounded half to even, DISP_E_OVERFLOW out of range; a VT_BOOL keeps its bits,
//   cut to the width (VARIANT_TRUE is 255 as VT_UI1, 256 is 0 as VT_I1);
// - to CY and DECIMAL: exact decimal arithmetic; floating point values enter by their shortest
//   round-trip digits (0.1 is 0.1), rounded half to even to four or 28 decimals;
// - to VT_R4, VT_R8 and VT_DATE: the nearest value; DATE must lie in the years 100 to 9999.
#pragma once

#include <cstdint>

#include <winapi/OleAuto.h>

#include "DecimalMath.h"

namespace oleaut {

struct Number {
    enum class Kind { Signed, Unsigned, Boolean, Single, Double, Decimal };
    Kind kind;
    std::int64_t whole;     // Signed and Boolean
    std::uint64_t natural;  // Unsigned
    double real;            // Single and Double
    ScaledDecimal decimal;  // Decimal, and CY as four decimals
};

Number SignedNumber(std::int64_t value);
Number UnsignedNumber(std::uint64_t value);
Number DoubleNumber(double value);
Number ScaledNumber(const ScaledDecimal &value);
Number CurrencyNumber(CY value);
// E_INVALIDARG for a DECIMAL that is not well formed.
HRESULT DecimalNumber(const DECIMAL &value, Number *number);

// Whether the type is one of the numeric types, VT_BOOL and VT_DATE included.
bool IsNumericType(VARTYPE type);

// Reads a by-value VARIANT of a numeric type; VT_EMPTY reads as 0. DISP_E_TYPEMISMATCH for
// other types, E_INVALIDARG for a DECIMAL that is not well formed.
HRESULT ReadNumber(const VARIANT &value, Number *number);
// Stores the number in `result` as a value of the numeric type.
HRESULT WriteNumber(const Number &number, VARTYPE type, VARIANT *result);

HRESULT ToSigned(const Number &number, int bits, std::int64_t *value);
HRESULT ToUnsigned(const Number &number, int bits, std::uint64_t *value);
VARIANT_BOOL ToBoolean(const Number &number);
double ToDouble(const Number &number);
HRESULT ToSingle(const Number &number, float *value);
HRESULT ToDate(const Number &number, DATE *value);
HRESULT ToCurrency(const Number &number, CY *value);
HRESULT ToDecimal(const Number &number, DECIMAL *value);

}  // namespace oleaut
