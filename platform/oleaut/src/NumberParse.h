// Numbers as English (United States) text writes them, read from UTF-16 text. Accepted, with
// white space (TextScan.h) before and after:
// - decimal numbers: digits with ',' anywhere among the digits of the whole part after the first
//   one (any grouping, doubled or trailing: "1,,234", "123,"), an optional '.' with fraction
//   digits (".5" and "5." too), an optional exponent ("1.5e3", "2E-4");
//   a sign '+' or '-' before the number or after it ("5-"), or parentheses around it for a
//   negative value ("(5)", no sign then); one '$' before the digits, before or after the sign,
//   white space allowed after the sign and the '$' ("- 1", "$ 1,234.50"); '$' after the number,
//   once or more, before or after a trailing sign ("1.50$", "11$$");
// - "&H" with hexadecimal digits and "&O" with octal digits, up to 64 bits, with no sign or other
//   mark.
// A zero is never negative.
#pragma once

#include <cstdint>

#include <winapi/OleTypes.h>

#include "DecimalMath.h"

namespace oleaut {

// More significant digits than any conversion needs to round correctly.
constexpr int kMaxKeptDigits = 800;

struct ParsedNumber {
    bool negative;
    bool isRadix;  // written with &H or &O: the value is radixValue
    std::uint64_t radixValue;
    // Otherwise the value is the integer of `digits` times 10^exponent, the digits having no
    // leading zeros (none at all for zero). Digits beyond kMaxKeptDigits are dropped: the
    // exponent counts them, droppedNonZero tells whether any was not 0.
    int digitCount;
    bool droppedNonZero;
    std::int64_t exponent;
    char digits[kMaxKeptDigits];
};

// DISP_E_TYPEMISMATCH for text that is no number (a null or empty text included);
// DISP_E_OVERFLOW for a hexadecimal or octal number beyond 64 bits.
HRESULT ParseNumber(const OLECHAR *text, ParsedNumber *number);

// The nearest double and float. DISP_E_OVERFLOW beyond their range; a value too small for them
// becomes 0.
HRESULT DoubleFromParsed(const ParsedNumber &number, double *value);
HRESULT SingleFromParsed(const ParsedNumber &number, float *value);

// The value rounded half to even to `scale` decimals, exactly; DISP_E_OVERFLOW when it does not
// fit in 96 bits at that scale.
HRESULT ScaledFromParsed(const ParsedNumber &number, int scale, ScaledDecimal *scaled);
// The value with as many of its decimals as a DECIMAL holds: at most 28, fewer when 96 bits do
// not hold them (rounded half to even); DISP_E_OVERFLOW when not even the whole part fits.
HRESULT DecimalFromParsed(const ParsedNumber &number, ScaledDecimal *scaled);

}  // namespace oleaut
