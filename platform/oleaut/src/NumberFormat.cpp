#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace oleaut {

namespace {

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

// Enough room for every significant digit of a double or float, which has at most 767.
constexpr int kMaxExactDigits = 780;

void DropTrailingZeros(Significand &number) {
    while (number.count > 1 && number.digits[number.count - 1] == '0')
        --number.count;
}

// The scientific notation of to_chars with `precision` digits after the point: "-d.ddde+XX".
template <typename Real>
char *Scientific(Real value, int precision, char *text, std::size_t size) {
    return std::to_chars(text, text + size, value, std::chars_format::scientific, precision).ptr;
}

// The digit `index` (0 the first) of the scientific notation "-d.ddde+XX".
char DigitAt(const char *scientific, int index) {
    if (*scientific == '-') ++scientific;
    return scientific[index == 0 ? 0 : index + 1];
}

// The most significant decimal digits that the value can have: the digits before the point and
// one after it for each binary digit of the fraction.
template <typename Real>
int ExactDigitCount(Real value, int decimalExponent) {
    int binaryExponent;
    std::frexp(value, &binaryExponent);
    int fractionBits = std::max(0, std::numeric_limits<Real>::digits - binaryExponent);
    return std::clamp(decimalExponent + 1 + fractionBits, 1, kMaxExactDigits);
}

// Whether the value's exact digits beyond the first `digits` reach half of the last one kept.
// Rounded to one digit more, only a 5 there leaves the answer to the exact digits.
template <typename Real>
bool RoundsUp(Real value, int digits, const char *oneMore, int decimalExponent) {
    char next = DigitAt(oneMore, digits);
    if (next != '5') return next > '5';
    char exact[kMaxExactDigits + 16];
    Scientific(value, ExactDigitCount(value, decimalExponent) - 1, exact, sizeof exact);
    return DigitAt(exact, digits) >= '5';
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

// The value's digits rounded to `digits` significant ones by their exact value, a tie away from
// zero: the float 654322.25 is 654322.3.
template <typename Real>
Significand RoundedSignificand(Real value, int digits) {
    char scientific[48];
    char *end = Scientific(value, digits, scientific, sizeof scientific);
    Significand number;
    const char *at = scientific;
    number.negative = *at == '-';
    if (number.negative) ++at;
    for (; *at != 'e' && number.count < digits; ++at) {
        if (*at != '.') number.digits[number.count++] = *at;
    }
    const char *exponent = std::find(at, static_cast<const char *>(end), 'e') + 1;
    std::from_chars(exponent + (*exponent == '+'), end, number.exponent);
    if (RoundsUp(value, digits, scientific, number.exponent)) AddOneToLastDigit(number);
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
    text.length = static_cast<int>(
        std::to_chars(text.chars + text.length, text.chars + ShortText::kCapacity, magnitude).ptr -
        text.chars);
}

void AppendPlainForm(const Significand &number, ShortText &text) {
    if (number.exponent < 0) {
        text.Append("0.");
        for (int zeros = -number.exponent - 1; zeros > 0; --zeros)
            text.Append('0');
        text.Append(std::string_view(number.digits, number.count));
        return;
    }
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
    if (value == 0) return Text("0");
    Significand number = RoundedSignificand(value, digits);
    ShortText text;
    if (number.negative) text.Append('-');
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
    number.exponent = number.count - 1 - value.scale;
    DropTrailingZeros(number);
    if (number.count == 1 && number.digits[0] == '0') return Text("0");
    ShortText text;
    if (number.negative) text.Append('-');
    AppendPlainForm(number, text);
    return text;
}

}  // namespace oleaut
