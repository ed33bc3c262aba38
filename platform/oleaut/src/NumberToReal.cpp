// Conversions to VT_R8, VT_R4 and VT_DATE.
#include <cmath>

#include "DecimalText.h"
#include "Number.h"
#include "VariantTime.h"

namespace oleaut {

namespace {

// The smallest magnitude that rounds to an infinite float: FLT_MAX plus half its last unit.
constexpr double kSingleOverflow = 0x1.ffffffp127;

}  // namespace

// There is no failure to report: integers beyond 2^53 may lose low digits but stay in range.
double ToDouble(const Number &number) {
    switch (number.kind) {
        case Number::Kind::Signed:
        case Number::Kind::Boolean:
            return static_cast<double>(number.whole);
        case Number::Kind::Unsigned:
            return static_cast<double>(number.natural);
        case Number::Kind::Single:
        case Number::Kind::Double:
            return number.real;
        case Number::Kind::Decimal:
            return DoubleFromScaled(number.decimal);
    }
    return 0;
}

// Integers and decimals go to float without passing through double, so they are not rounded twice.
// They need no range check: 64-bit integers and 96-bit mantissas lie far below the largest float.
HRESULT ToSingle(const Number &number, float *value) {
    switch (number.kind) {
        case Number::Kind::Signed:
        case Number::Kind::Boolean:
            *value = static_cast<float>(number.whole);
            return S_OK;
        case Number::Kind::Unsigned:
            *value = static_cast<float>(number.natural);
            return S_OK;
        case Number::Kind::Decimal:
            *value = SingleFromScaled(number.decimal);
            return S_OK;
        case Number::Kind::Single:
        case Number::Kind::Double:
            break;
    }
    // Infinities and NaN pass through unchanged; only a finite value that would turn into an
    // infinity is an overflow. Values between FLT_MAX and the limit still round down to FLT_MAX.
    if (std::isfinite(number.real) && std::fabs(number.real) >= kSingleOverflow) {
        return DISP_E_OVERFLOW;
    }
    *value = static_cast<float>(number.real);
    return S_OK;
}

HRESULT ToDate(const Number &number, DATE *value) {
    double days = ToDouble(number);
    // The check comes before the write, so a refused number leaves `*value` as it was.
    if (!IsValidDate(days)) return DISP_E_OVERFLOW;
    *value = days;
    return S_OK;
}

}  // namespace oleaut
