/*
 * Turns numbers into text in two steps: first into a Significand, whose digits and exponent are
 * independent of the source type, then into plain or exponent form. Floating point values get
 * their digits from to_chars at a fixed precision, decimals from WriteDigits at full length.
 * Integers skip the Significand and are printed directly.
 */
#include "NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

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

// The exponent belongs to the first digit, so cutting at the end leaves it valid. One digit always
// stays, which keeps zero as "0".
void DropTrailingZeros(Significand &number) {
    while (number.count > 1 && number.digits[number.count - 1] == '0')
        --number.count;
}

// The digits of the scientific notation of to_chars: "-d.ddde+XX".
template <typename Real>
Significand RoundedSignificand(Real value, int digits) {
    // The value must be finite, since the loop below runs until it meets an 'e'. The precision is
    // digits - 1 because one digit stands before the point.
    char scientific[48];
    char *end = std::to_chars(scientific, scientific + sizeof scientific, value,
                              std::chars_format::scientific, digits - 1)
                    .ptr;
    Significand number;
    const char *at = scientific;
    number.negative = *at == '-';
    if (number.negative) ++at;
    for (; *at != 'e'; ++at) {
        if (*at != '.') number.digits[number.count++] = *at;
    }
    // from_chars rejects a leading '+', so it is stepped over; a '-' is left in place, and "e-05"
    // reads as -5.
    std::from_chars(at + 1 + (at[1] == '+'), end, number.exponent);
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
