// Exact decimal arithmetic for DECIMAL and CY: a 96-bit mantissa with a power-of-ten scale.
#pragma once

#include <cstdint>

#include <winapi/OleTypes.h>

namespace oleaut {

constexpr int kMaxDecimalScale = 28;
constexpr int kCurrencyScale = 4;

// An unsigned 96-bit integer in 32-bit words, least significant first.
struct UInt96 {
    std::uint32_t word[3];
};

// A decimal number: (negative ? -1 : 1) * mantissa / 10^scale, with scale >= 0.
struct ScaledDecimal {
    UInt96 mantissa;
    int scale;
    bool negative;
};

bool IsZero(const UInt96 &value);
std::uint64_t Low64(const UInt96 &value);
// value = value * factor + addend; false when the result does not fit in 96 bits.
bool MultiplyAdd(UInt96 &value, std::uint32_t factor, std::uint32_t addend);
// value = value / divisor; returns the remainder.
std::uint32_t DivideBy(UInt96 &value, std::uint32_t divisor);

// The decimal digits of the value, most significant first ("0" for zero), into `digits`, which
// holds 29 at least; returns their count.
int WriteDigits(UInt96 value, char *digits);

ScaledDecimal ScaledFromWhole(bool negative, std::uint64_t magnitude);
ScaledDecimal ScaledFromSigned(std::int64_t value);
// Lowers the scale, rounding half to even.
void RoundToScale(ScaledDecimal &value, int scale);

// E_INVALIDARG for a scale above 28 or a sign other than 0 and DECIMAL_NEG.
HRESULT ScaledFromDecimal(const DECIMAL &decimal, ScaledDecimal *scaled);
// Rounds to 28 decimals at most; a zero is never negative.
DECIMAL DecimalFromScaled(ScaledDecimal scaled);

ScaledDecimal ScaledFromCurrency(CY currency);
// DISP_E_OVERFLOW when the value, rounded to four decimals, is out of the CY range.
HRESULT CurrencyFromScaled(ScaledDecimal scaled, CY *currency);

}  // namespace oleaut
