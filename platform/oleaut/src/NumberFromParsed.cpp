// The values of parsed numbers: binary floating point through from_chars, which rounds
// correctly, and exact decimals rounded half to even from the digits themselves.
#include <algorithm>
#include <charconv>

#include "NumberParse.h"

namespace oleaut {

namespace {

// A 96-bit mantissa holds fewer than 30 decimal digits.
constexpr std::int64_t kMaxMantissaDigits = 29;

// The kept digits with their exponent, "-ddd e-12", as from_chars reads them. Dropped digits
// that were not all 0 are stood in for by a last digit 1: it lies strictly between the same two
// neighbours as the full value, beyond the digits that decide any rounding.
template <typename Real>
HRESULT RealFromDigits(const ParsedNumber &number, Real *value) {
    char text[kMaxKeptDigits + 32];
    char *end = text;
    if (number.negative) *end++ = '-';
    end = std::copy_n(number.digits, number.digitCount, end);
    std::int64_t exponent = number.exponent;
    if (number.droppedNonZero) {
        *end++ = '1';
        --exponent;
    }
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exponent).ptr;
    Real result = 0;
    if (std::from_chars(text, end, result).ec == std::errc{}) {
        *value = result;
        return S_OK;
    }
    // Out of range: above the largest value, or below the smallest.
    if (number.digitCount + number.exponent > 0) return DISP_E_OVERFLOW;
    *value = 0;
    return S_OK;
}

template <typename Real>
HRESULT RealFromParsed(const ParsedNumber &number, Real *value) {
    if (number.isRadix) {
        *value = static_cast<Real>(number.radixValue);
        return S_OK;
    }
    if (number.digitCount == 0) {
        *value = 0;
        return S_OK;
    }
    return RealFromDigits(number, value);
}

bool AnyNonZeroFrom(const ParsedNumber &number, std::int64_t index) {
    for (; index < number.digitCount; ++index) {
        if (number.digits[index] != '0') return true;
    }
    return number.droppedNonZero;
}

// Whether the digits from `kept` on round the kept ones up, half to even. kept < 0 drops an
// implied 0 first: below half.
bool RoundsUp(const ParsedNumber &number, std::int64_t kept) {
    if (kept < 0 || kept >= number.digitCount) return false;
    char first = number.digits[kept];
    if (first != '5') return first > '5';
    bool lastKeptOdd = kept > 0 && (number.digits[kept - 1] - '0') % 2 == 1;
    return lastKeptOdd || AnyNonZeroFrom(number, kept + 1);
}

}  // namespace

HRESULT DoubleFromParsed(const ParsedNumber &number, double *value) {
    return RealFromParsed(number, value);
}

HRESULT SingleFromParsed(const ParsedNumber &number, float *value) {
    return RealFromParsed(number, value);
}

HRESULT ScaledFromParsed(const ParsedNumber &number, int scale, ScaledDecimal *scaled) {
    if (number.isRadix) {
        *scaled = ScaledFromWhole(false, number.radixValue);
        return S_OK;
    }
    // The digits that stand before the rounding place, zeros past the last digit included.
    std::int64_t kept = number.digitCount + number.exponent + scale;
    if (kept > kMaxMantissaDigits) return DISP_E_OVERFLOW;
    UInt96 mantissa{};
    for (std::int64_t i = 0; i < kept; ++i) {
        auto digit = static_cast<std::uint32_t>(i < number.digitCount ? number.digits[i] - '0' : 0);
        if (!MultiplyAdd(mantissa, 10, digit)) return DISP_E_OVERFLOW;
    }
    if (RoundsUp(number, kept) && !MultiplyAdd(mantissa, 1, 1)) return DISP_E_OVERFLOW;
    *scaled = ScaledDecimal{mantissa, scale, number.negative && !IsZero(mantissa)};
    return S_OK;
}

HRESULT DecimalFromParsed(const ParsedNumber &number, ScaledDecimal *scaled) {
    int scale =
        static_cast<int>(std::clamp<std::int64_t>(-number.exponent, 0, kMaxDecimalScale));
    for (;; --scale) {
        if (SUCCEEDED(ScaledFromParsed(number, scale, scaled))) return S_OK;
        if (scale == 0) return DISP_E_OVERFLOW;
    }
}

}  // namespace oleaut
