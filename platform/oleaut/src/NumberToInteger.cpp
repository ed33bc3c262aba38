// Conversions to the integer types and to VT_BOOL.
#include <cmath>

#include "Number.h"

namespace oleaut {

namespace {

// An integer of up to 64 bits of magnitude, with its sign.
struct WholeNumber {
    bool negative;
    std::uint64_t magnitude;
};

// 2^64 is exact as a double while 2^64 - 1 is not, so the range test compares strictly against
// this first magnitude that no longer fits.
constexpr double kTwoTo64 = 18446744073709551616.0;

// Taking the floor keeps the fraction in [0, 1) for negative values too: -2.5 gives -3 and 0.5,
// and as -3 is odd the result is -2. A NaN fails each comparison and comes out as NaN.
double RoundHalfEven(double value) {
    double below = std::floor(value);
    double fraction = value - below;
    if (fraction < 0.5) return below;
    if (fraction > 0.5) return below + 1;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// The negation is done on the unsigned value, so the lowest int64 gives the magnitude 2^63 without
// a signed overflow.
WholeNumber WholeFromSigned(std::int64_t value) {
    auto magnitude = static_cast<std::uint64_t>(value);
    return WholeNumber{value < 0, value < 0 ? 0 - magnitude : magnitude};
}

HRESULT WholeFromReal(double value, WholeNumber *whole) {
    double rounded = RoundHalfEven(value);
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused
    // along with the infinities.
    if (!(rounded > -kTwoTo64 && rounded < kTwoTo64)) return DISP_E_OVERFLOW;
    *whole = WholeNumber{rounded < 0, static_cast<std::uint64_t>(std::fabs(rounded))};
    return S_OK;
}

HRESULT WholeFromDecimal(ScaledDecimal decimal, WholeNumber *whole) {
    RoundToScale(decimal, 0);
    // After rounding, bits in the highest word mean that the magnitude needs more than 64 bits.
    if (decimal.mantissa.word[2] != 0) return DISP_E_OVERFLOW;
    *whole = WholeNumber{decimal.negative, Low64(decimal.mantissa)};
    return S_OK;
}

HRESULT ToWhole(const Number &number, WholeNumber *whole) {
    switch (number.kind) {
        case Number::Kind::Signed:
        case Number::Kind::Boolean:
            *whole = WholeFromSigned(number.whole);
            return S_OK;
        case Number::Kind::Unsigned:
            *whole = WholeNumber{false, number.natural};
            return S_OK;
        case Number::Kind::Single:
        case Number::Kind::Double:
            return WholeFromReal(number.real, whole);
        case Number::Kind::Decimal:
            return WholeFromDecimal(number.decimal, whole);
    }
    return DISP_E_TYPEMISMATCH;
}

// 64 bits are handled apart because shifting a 64-bit value by 64 is undefined.
std::uint64_t LargestUnsigned(int bits) {
    return bits == 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
}

// A VARIANT_BOOL keeps its bits, cut to the width: 256 is 0 and 32767 is -1 in 8 bits, and -1
// (VARIANT_TRUE) has every bit set in any width.
std::int64_t BooleanBits(const Number &number, int bits) {
    if (bits >= 16) return number.whole;
    // The cast extends bit 7 through the int64, so 0xFF becomes -1.
    return static_cast<std::int8_t>(number.whole & 0xFF);
}

}  // namespace

HRESULT ToSigned(const Number &number, int bits, std::int64_t *value) {
    if (number.kind == Number::Kind::Boolean) {
        *value = BooleanBits(number, bits);
        return S_OK;
    }
    WholeNumber whole;
    HRESULT result = ToWhole(number, &whole);
    if (FAILED(result)) return result;
    std::uint64_t largestPositive = LargestUnsigned(bits - 1);
    // The negative side reaches one further: in 8 bits the limit is 127 or 128, so -128 passes and
    // 128 overflows.
    if (whole.magnitude > largestPositive + (whole.negative ? 1 : 0)) return DISP_E_OVERFLOW;
    *value = whole.negative ? static_cast<std::int64_t>(0 - whole.magnitude)
                            : static_cast<std::int64_t>(whole.magnitude);
    return S_OK;
}

HRESULT ToUnsigned(const Number &number, int bits, std::uint64_t *value) {
    // The mask removes the extended sign bits: VARIANT_TRUE becomes 255 in 8 bits and 65535 in 16.
    if (number.kind == Number::Kind::Boolean) {
        *value = static_cast<std::uint64_t>(BooleanBits(number, bits)) & LargestUnsigned(bits);
        return S_OK;
    }
    WholeNumber whole;
    HRESULT result = ToWhole(number, &whole);
    if (FAILED(result)) return result;
    // A negative sign on a magnitude of 0 is still zero and is accepted.
    if ((whole.negative && whole.magnitude != 0) || whole.magnitude > LargestUnsigned(bits)) {
        return DISP_E_OVERFLOW;
    }
    *value = whole.magnitude;
    return S_OK;
}

// The value is tested unrounded, so 0.4 is true although ToSigned makes it 0.
VARIANT_BOOL ToBoolean(const Number &number) {
    bool nonZero = false;
    switch (number.kind) {
        case Number::Kind::Signed:
        case Number::Kind::Boolean:
            nonZero = number.whole != 0;
            break;
        case Number::Kind::Unsigned:
            nonZero = number.natural != 0;
            break;
        case Number::Kind::Single:
        case Number::Kind::Double:
            nonZero = number.real != 0;
            break;
        case Number::Kind::Decimal:
            nonZero = !IsZero(number.decimal.mantissa);
            break;
    }
    return nonZero ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace oleaut
