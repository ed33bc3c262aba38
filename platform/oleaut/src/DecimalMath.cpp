/*
 * Exact arithmetic on a 96-bit mantissa with a power-of-ten scale and a sign, the common form
 * through which integers, DECIMAL and CY values are converted. The mantissa is three 32-bit words,
 * lowest first, and scaling multiplies or divides it by ten. Results are rounded half to even, and
 * zero is kept without a minus sign.
 */
#include "DecimalMath.h"

#include <algorithm>

namespace oleaut {

namespace {

constexpr std::uint64_t kWordBase = std::uint64_t{1} << 32;

UInt96 FromLow64(std::uint64_t low, std::uint32_t high) {
    return UInt96{{static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(low >> 32), high}};
}

// Raises the scale; false when the mantissa would not fit in 96 bits.
bool RaiseToScale(ScaledDecimal &value, int scale) {
    for (; value.scale < scale; ++value.scale) {
        if (!MultiplyAdd(value.mantissa, 10, 0)) return false;
    }
    return true;
}

// Sets the scale either way; false on overflow.
bool SetScale(ScaledDecimal &value, int scale) {
    if (value.scale > scale) {
        RoundToScale(value, scale);
        return true;
    }
    return RaiseToScale(value, scale);
}

}  // namespace

std::uint64_t Low64(const UInt96 &value) {
    return value.word[0] | std::uint64_t{value.word[1]} << 32;
}

bool IsZero(const UInt96 &value) {
    return (value.word[0] | value.word[1] | value.word[2]) == 0;
}

bool MultiplyAdd(UInt96 &value, std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t &word : value.word) {
        // Cannot overflow 64 bits: the largest word times the largest factor plus a 32-bit carry
        // stays below 2^64.
        std::uint64_t product = std::uint64_t{word} * factor + carry;
        word = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    return carry == 0;
}

// Long division from the highest word down, leaving the quotient in `value`. The remainder stays
// below the divisor, so each partial quotient fits in 32 bits. The divisor must not be zero.
std::uint32_t DivideBy(UInt96 &value, std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = 2; i >= 0; --i) {
        std::uint64_t dividend = remainder * kWordBase + value.word[i];
        value.word[i] = static_cast<std::uint32_t>(dividend / divisor);
        remainder = dividend % divisor;
    }
    return static_cast<std::uint32_t>(remainder);
}

// Digits come out lowest first and are reversed at the end. Zero gives one digit, the largest
// mantissa 29; no terminator is written.
int WriteDigits(UInt96 value, char *digits) {
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + DivideBy(value, 10));
    } while (!IsZero(value));
    std::reverse(digits, digits + count);
    return count;
}

ScaledDecimal ScaledFromWhole(bool negative, std::uint64_t magnitude) {
    return ScaledDecimal{FromLow64(magnitude, 0), 0, negative && magnitude != 0};
}

ScaledDecimal ScaledFromSigned(std::int64_t value) {
    auto magnitude = static_cast<std::uint64_t>(value);
    // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude 2^63 has no signed
    // form.
    return value < 0 ? ScaledFromWhole(true, 0 - magnitude) : ScaledFromWhole(false, magnitude);
}

void RoundToScale(ScaledDecimal &value, int scale) {
    std::uint32_t lastDigit = 0;
    bool belowLastDigit = false;
    while (value.scale > scale) {
        // Remembers whether anything nonzero was dropped below the digit about to be removed,
        // which tells an exact half from more than half.
        belowLastDigit = belowLastDigit || lastDigit != 0;
        lastDigit = DivideBy(value.mantissa, 10);
        --value.scale;
    }
    bool odd = (value.mantissa.word[0] & 1) != 0;
    // To one decimal, 1.25 becomes 1.2 (tie, 12 is even), 1.35 becomes 1.4 (tie, 13 is odd) and
    // 1.251 becomes 1.3 (above half). The increment cannot overflow, as the mantissa was just
    // divided by ten.
    if (lastDigit > 5 || (lastDigit == 5 && (belowLastDigit || odd))) {
        MultiplyAdd(value.mantissa, 1, 1);
    }
    if (IsZero(value.mantissa)) value.negative = false;
}

HRESULT ScaledFromDecimal(const DECIMAL &decimal, ScaledDecimal *scaled) {
    if (decimal.scale > kMaxDecimalScale) return E_INVALIDARG;
    if (decimal.sign != 0 && decimal.sign != DECIMAL_NEG) return E_INVALIDARG;
    scaled->mantissa = FromLow64(decimal.Lo64, decimal.Hi32);
    scaled->scale = decimal.scale;
    scaled->negative = decimal.sign == DECIMAL_NEG && !IsZero(scaled->mantissa);
    return S_OK;
}

DECIMAL DecimalFromScaled(ScaledDecimal scaled) {
    if (scaled.scale > kMaxDecimalScale) RoundToScale(scaled, kMaxDecimalScale);
    // The reserved word is zero and overlays the type word of a VARIANT, so storing the result in
    // decVal resets vt, which has to be set afterwards.
    DECIMAL decimal{};
    decimal.scale = static_cast<BYTE>(scaled.scale);
    decimal.sign = scaled.negative ? DECIMAL_NEG : 0;
    decimal.Hi32 = scaled.mantissa.word[2];
    decimal.Lo64 = Low64(scaled.mantissa);
    return decimal;
}

ScaledDecimal ScaledFromCurrency(CY currency) {
    ScaledDecimal scaled = ScaledFromSigned(currency.int64);
    scaled.scale = kCurrencyScale;
    return scaled;
}

HRESULT CurrencyFromScaled(ScaledDecimal scaled, CY *currency) {
    // The top word is checked before Low64 drops it. `scaled` is a private copy, so a failed
    // scaling harms nothing.
    if (!SetScale(scaled, kCurrencyScale) || scaled.mantissa.word[2] != 0) return DISP_E_OVERFLOW;
    std::uint64_t magnitude = Low64(scaled.mantissa);
    constexpr std::uint64_t kLargestPositive = INT64_MAX;
    // The negative range reaches one unit further, to a magnitude of 2^63.
    if (magnitude > kLargestPositive + (scaled.negative ? 1 : 0)) return DISP_E_OVERFLOW;
    currency->int64 = scaled.negative ? static_cast<std::int64_t>(0 - magnitude)
                                      : static_cast<std::int64_t>(magnitude);
    return S_OK;
}

}  // namespace oleaut
