// Numbers as English (United States) text shows them: '-' for a negative value, '.' as decimal
// point, no thousands separators and no currency sign.
// - Doubles with up to 15 significant digits, singles with up to 7, rounded to nearest (ties to
//   even), trailing zeros dropped; from a decimal exponent of -5 down, or of the digit count
//   (15 or 7) up, in exponent form "1.5E+16", "1E-05" (at least two exponent digits).
//   Not-a-number is "NaN", infinities "Infinity" and "-Infinity"; -0 is "0".
// - Exact decimals (CY, DECIMAL) with every digit of their value, trailing zeros dropped, "0." before
//   a value below 1 ("0.0001").
#pragma once

#include <cstdint>

#include "DecimalMath.h"
#include "ShortText.h"

namespace oleaut {

ShortText SignedText(std::int64_t value);
ShortText UnsignedText(std::uint64_t value);
ShortText DoubleText(double value);
ShortText SingleText(float value);
ShortText ScaledText(const ScaledDecimal &value);

}  // namespace oleaut
