/*
 * Converts between binary floating point and ScaledDecimal through scientific text, leaving
 * to_chars and from_chars to settle the digits and the rounding. ScaledFromReal prints a value and
 * hands it to ParseScientific; RealFromScaled goes the other way through FormatScientific. The
 * templates keep float and double apart, since each has its own shortest digits.
 */
#include "DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace oleaut {

namespace {

// Room for a sign, 29 digits, a decimal point, an exponent and the margin of to_chars.
constexpr int kTextSize = 64;

struct Text {
    char chars[kTextSize];
    char *end;
};

// Reads the scientific notation of to_chars, "-d.ddde-XX", into a decimal. Its 17 digits at most
// always fit the mantissa; a large exponent may not.
HRESULT ParseScientific(const Text &text, ScaledDecimal *scaled) {
    const char *position = text.chars;
    scaled->negative = *position == '-';
    if (scaled->negative) ++position;
    scaled->mantissa = UInt96{};
    int fractionDigits = 0;
    bool inFraction = false;
    for (; *position != 'e'; ++position) {
        if (*position == '.') {
            inFraction = true;
            continue;
        }
        MultiplyAdd(scaled->mantissa, 10, static_cast<std::uint32_t>(*position - '0'));
        if (inFraction) ++fractionDigits;
    }
    int exponent = std::atoi(position + 1);
    // The digits were gathered as one whole number, so 1.5e-07 gives mantissa 15 and scale 1 + 7 =
    // 8.
    scaled->scale = fractionDigits - exponent;
    // A scale may not be negative: 1e+20 arrives with scale -20 and is multiplied out, stopping at
    // the first product beyond 96 bits.
    if (scaled->scale < 0) {
        int raise = -scaled->scale;
        scaled->scale = 0;
        for (int i = 0; i < raise; ++i) {
            if (!MultiplyAdd(scaled->mantissa, 10, 0)) return DISP_E_OVERFLOW;
        }
    }
    if (scaled->scale > kMaxDecimalScale) RoundToScale(*scaled, kMaxDecimalScale);
    // Must follow the rounding, which can turn -1e-30 into zero; -0.0 loses its sign here too.
    if (IsZero(scaled->mantissa)) scaled->negative = false;
    return S_OK;
}

template <typename Real>
HRESULT ScaledFromReal(Real value, ScaledDecimal *scaled) {
    // to_chars would write "inf" or "nan", where ParseScientific finds no 'e' to stop at.
    if (!std::isfinite(value)) return DISP_E_OVERFLOW;
    Text text;
    // One char is held back for the terminator, which atoi needs after the exponent.
    text.end =
        std::to_chars(text.chars, text.chars + kTextSize - 1, value, std::chars_format::scientific)
            .ptr;
    *text.end = '\0';
    return ParseScientific(text, scaled);
}

// "-digits" followed by "e-scale".
Text FormatScientific(const ScaledDecimal &scaled) {
    Text text;
    char *position = text.chars;
    if (scaled.negative) *position++ = '-';
    position += WriteDigits(scaled.mantissa, position);
    *position++ = 'e';
    position = std::to_chars(position, text.chars + kTextSize, -scaled.scale).ptr;
    text.end = position;
    return text;
}

// Parses straight into Real, so a float is rounded once and not by way of double.
template <typename Real>
Real RealFromScaled(const ScaledDecimal &scaled) {
    Text text = FormatScientific(scaled);
    Real value = 0;
    std::from_chars(text.chars, text.end, value);
    return value;
}

}  // namespace

HRESULT ScaledFromDouble(double value, ScaledDecimal *scaled) {
    return ScaledFromReal(value, scaled);
}

HRESULT ScaledFromSingle(float value, ScaledDecimal *scaled) {
    return ScaledFromReal(value, scaled);
}

double DoubleFromScaled(const ScaledDecimal &scaled) {
    return RealFromScaled<double>(scaled);
}

float SingleFromScaled(const ScaledDecimal &scaled) {
    return RealFromScaled<float>(scaled);
}

}  // namespace oleaut
