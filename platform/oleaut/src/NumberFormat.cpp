#include "NumberFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace oleaut {

namespace {

// Rounding to 15 digits hides binary noise: 0.1 + 0.2 shows as 0.3 and not 0.30000000000000004. In
// RealText the digit count is also the exponent at which the plain form ends.
constexpr int kDoubleDigits = 15;
constexpr int kSingleDigits = 7;
constexpr int kSmallestPlainExponent = -4;

// A number as significant digits d1 d2 ... dn with value d1.d2...dn * 10^exponent; no trailing
// zeros, at least one digit.
struct Significand {
    bool negative = false;
    char digits[32];
    int count = 0;
    int exponent = 0;
};

// Whole numbers below this are tested for ties in 64-bit arithmetic.
constexpr double kTwoTo64 = 18446744073709551616.0;

// The exponent belongs to the first digit, so cutting at the end leaves it valid. One digit always
// stays, which keeps zero as "0".
void DropTrailingZeros(Significand &number) {
    while (number.count > 1 && number.digits[number.count - 1] == '0')
        --number.count;
}

// The first `digits` significant digits of to_chars's scientific notation "-d.ddde+XX", the sign
// and the exponent.
template <typename Real>
Significand ScientificSignificand(Real value, int digits, int precision) {
    char scientific[48];
    char *end = std::to_chars(scientific, scientific + sizeof scientific, value,
                              std::chars_format::scientific, precision)
                    .ptr;
    Significand number;
    const char *at = scientific;
    number.negative = *at == '-';
    if (number.negative) ++at;
    for (; *at != 'e'; ++at) {
        if (*at != '.' && number.count < digits) number.digits[number.count++] = *at;
    }
    std::from_chars(at + 1 + (at[1] == '+'), end, number.exponent);
    return number;
}

std::uint64_t PowerOfTen(int exponent) {
    std::uint64_t power = 1;
    while (exponent-- > 0)
        power *= 10;
    return power;
}

// Whether a whole number lies exactly halfway between two of `digits` significant digits: its
// digits after them are a 5 and zeros. At 2^64 and above none is, for the digits shown (15 of a
// double, 7 of a single): the odd part of such a tie has more digits than the type's mantissa
// holds.
template <typename Real>
bool IsWholeTie(Real magnitude, int digits, int decimalExponent) {
    if (decimalExponent < digits || magnitude >= kTwoTo64) return false;
    std::uint64_t unit = PowerOfTen(decimalExponent - digits);
    return static_cast<std::uint64_t>(magnitude) % (10 * unit) == 5 * unit;
}

// The binary digits of the value's fraction, or minus the binary zeros that end a whole number.
template <typename Real>
int FractionBits(Real magnitude) {
    using Bits = std::conditional_t<sizeof(Real) == 8, std::uint64_t, std::uint32_t>;
    constexpr int kStoredBits = std::numeric_limits<Real>::digits - 1;
    constexpr int kBias = std::numeric_limits<Real>::max_exponent - 1;
    auto bits = std::bit_cast<Bits>(magnitude);
    auto biased = static_cast<int>(bits >> kStoredBits);
    Bits mantissa = bits & ((Bits{1} << kStoredBits) - 1);
    if (biased == 0) {
        biased = 1;  // subnormal
    } else {
        mantissa |= Bits{1} << kStoredBits;
    }
    return kBias + kStoredBits - biased - std::countr_zero(mantissa);
}

// Whether the nonzero value lies exactly halfway between two numbers of `digits` significant
// digits, its decimal exponent given. A value with a fraction of n binary digits ends, exactly,
// in a 5 at the n-th decimal after the point: a tie when that 5 is the digit after the ones
// shown.
template <typename Real>
bool IsTie(Real value, int digits, int decimalExponent) {
    Real magnitude = std::fabs(value);
    int fractionBits = FractionBits(magnitude);
    if (fractionBits <= 0) return IsWholeTie(magnitude, digits, decimalExponent);
    return decimalExponent + fractionBits == digits;
}

// Adds one to the last digit, carrying: "999" becomes "1" with the exponent one higher.
void AddOneToLastDigit(Significand &number) {
    int at = number.count - 1;
    for (; at >= 0 && number.digits[at] == '9'; --at)
        number.digits[at] = '0';
    if (at >= 0) {
        ++number.digits[at];
        return;
    }
    number.digits[0] = '1';
    number.count = 1;
    ++number.exponent;
}

// The value rounded to `digits` significant digits, to the nearest, a tie away from zero: the
// float 654322.25 is 654322.3. to_chars rounds ties to even; a tie is read again with the 5
// after the digits and rounded up from there.
template <typename Real>
Significand RoundedSignificand(Real value, int digits) {
    Significand number = ScientificSignificand(value, digits, digits - 1);
    if (IsTie(value, digits, number.exponent)) {
        number = ScientificSignificand(value, digits, digits);
        AddOneToLastDigit(number);
    }
    DropTrailingZeros(number);
    return number;
}

void AppendExponentForm(const Significand &number, ShortText &text) {
    text.Append(number.digits[0]);
    if (number.count > 1) {
        text.Append('.');
        text.Append(std::string_view(number.digits + 1, number.count - 1));
    }
    text.Append(number.exponent < 0 ? "E-" : "E+");
    int magnitude = std::abs(number.exponent);
    if (magnitude < 10) text.Append('0');
    // Writes directly behind the text so far, then takes the new length from the end pointer.
    text.length = static_cast<int>(
        std::to_chars(text.chars + text.length, text.chars + ShortText::kCapacity, magnitude).ptr -
        text.chars);
}

void AppendPlainForm(const Significand &number, ShortText &text) {
    if (number.exponent < 0) {
        text.Append("0.");
        // Digits "15" with exponent -3 get two zeros here and become "0.0015".
        for (int zeros = -number.exponent - 1; zeros > 0; --zeros)
            text.Append('0');
        text.Append(std::string_view(number.digits, number.count));
        return;
    }
    // Puts back whole-part zeros that were dropped: "15" with exponent 2 becomes "150". With
    // "12345" and exponent 1, this writes "12" and the fraction "345" follows.
    for (int i = 0; i <= number.exponent; ++i)
        text.Append(i < number.count ? number.digits[i] : '0');
    if (number.count > number.exponent + 1) {
        text.Append('.');
        text.Append(std::string_view(number.digits + number.exponent + 1,
                                     number.count - number.exponent - 1));
    }
}

ShortText Text(std::string_view chars) {
    ShortText text;
    text.Append(chars);
    return text;
}

template <typename Real>
ShortText RealText(Real value, int digits) {
    if (std::isnan(value)) return Text("NaN");
    if (std::isinf(value)) return Text(value < 0 ? "-Infinity" : "Infinity");
    // Catches -0 as well, which would otherwise keep its '-'.
    if (value == 0) return Text("0");
    Significand number = RoundedSignificand(value, digits);
    ShortText text;
    if (number.negative) text.Append('-');
    // Tests the exponent after rounding: 999999999999999.9 rounds up to 15 digits as 1E+15 and so
    // takes the exponent form.
    if (number.exponent < kSmallestPlainExponent || number.exponent >= digits) {
        AppendExponentForm(number, text);
    } else {
        AppendPlainForm(number, text);
    }
    return text;
}

template <typename Integer>
ShortText IntegerText(Integer value) {
    ShortText text;
    text.length = static_cast<int>(
        std::to_chars(text.chars, text.chars + ShortText::kCapacity, value).ptr - text.chars);
    return text;
}

}  // namespace

ShortText SignedText(std::int64_t value) {
    return IntegerText(value);
}

ShortText UnsignedText(std::uint64_t value) {
    return IntegerText(value);
}

ShortText DoubleText(double value) {
    return RealText(value, kDoubleDigits);
}

ShortText SingleText(float value) {
    return RealText(value, kSingleDigits);
}

ShortText ScaledText(const ScaledDecimal &value) {
    Significand number;
    number.negative = value.negative;
    number.count = WriteDigits(value.mantissa, number.digits);
    // Needs the count before zeros are dropped: mantissa 12300 with scale 4 has five digits and
    // exponent 5 - 1 - 4 = 0, giving "1.23".
    number.exponent = number.count - 1 - value.scale;
    DropTrailingZeros(number);
    // Without this, a zero with scale 4 would come out as "0.0000", and a negative one with a
    // sign.
    if (number.count == 1 && number.digits[0] == '0') return Text("0");
    ShortText text;
    if (number.negative) text.Append('-');
    AppendPlainForm(number, text);
    return text;
}

}  // namespace oleaut
