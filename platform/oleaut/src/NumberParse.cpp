// Reading the syntax of a number: decorations, digits, exponent.
#include "NumberParse.h"

#include <algorithm>

#include "TextScan.h"

namespace oleaut {

namespace {

// Exponents are kept far below the int64 range; any beyond this makes 0 or an overflow anyway.
constexpr std::int64_t kExponentLimit = 1000000000;

// The marks around the digits that give the sign.
struct SignMarks {
    bool parenthesized;
    bool hasSign;
    bool negative;
    bool currency;
};

bool MaySign(const SignMarks &marks) {
    return !marks.hasSign && !marks.parenthesized;
}

void TakeSign(OLECHAR unit, SignMarks *marks) {
    marks->hasSign = true;
    marks->negative = unit == u'-';
}

// '(' first, then a sign and '$' in either order, each at most once and each followed by any
// white space.
const OLECHAR *ReadPrefix(const OLECHAR *at, SignMarks *marks) {
    if (*at == u'(') {
        marks->parenthesized = marks->negative = true;
        ++at;
    }
    for (;; at = SkipSpaces(at + 1)) {
        if ((*at == u'+' || *at == u'-') && MaySign(*marks)) {
            TakeSign(*at, marks);
        } else if (*at == u'$' && !marks->currency) {
            marks->currency = true;
        } else {
            return at;
        }
    }
}

void AddDigit(OLECHAR unit, bool inFraction, ParsedNumber *number) {
    char digit = static_cast<char>(unit);
    if (number->digitCount == 0 && digit == '0') {
        if (inFraction) --number->exponent;
        return;
    }
    if (number->digitCount < kMaxKeptDigits) {
        number->digits[number->digitCount++] = digit;
        if (inFraction) --number->exponent;
        return;
    }
    if (!inFraction) ++number->exponent;
    number->droppedNonZero = number->droppedNonZero || digit != '0';
}

// The whole part with its separators, then the fraction; null without any digit.
const OLECHAR *ReadDigits(const OLECHAR *at, ParsedNumber *number) {
    const OLECHAR *start = at;
    for (;; ++at) {
        if (IsDigit(*at)) {
            AddDigit(*at, false, number);
        } else if (!(*at == u',' && at != start)) {
            break;
        }
    }
    bool anyDigit = at != start;
    if (*at == u'.') {
        for (++at; IsDigit(*at); ++at) {
            AddDigit(*at, true, number);
            anyDigit = true;
        }
    }
    return anyDigit ? at : nullptr;
}

// An optional "e" or "E" with an optional sign and digits; null for an "e" without digits.
const OLECHAR *ReadExponent(const OLECHAR *at, ParsedNumber *number) {
    if (LowerAscii(*at) != u'e') return at;
    ++at;
    bool negative = *at == u'-';
    if (*at == u'+' || *at == u'-') ++at;
    if (!IsDigit(*at)) return nullptr;
    std::int64_t exponent = 0;
    for (; IsDigit(*at); ++at) {
        exponent = std::min(exponent * 10 + DigitValue(*at), kExponentLimit);
    }
    number->exponent += negative ? -exponent : exponent;
    return at;
}

// '$' any number of times and a trailing sign when there was none, in any order, then the
// closing parenthesis when one was opened.
const OLECHAR *ReadSuffix(const OLECHAR *at, SignMarks *marks) {
    for (;; ++at) {
        if ((*at == u'+' || *at == u'-') && MaySign(*marks)) {
            TakeSign(*at, marks);
        } else if (*at != u'$') {
            break;
        }
    }
    if (!marks->parenthesized) return at;
    return *at == u')' ? at + 1 : nullptr;
}

// Trailing zeros of the kept digits move into the exponent, unless dropped digits follow them.
void DropTrailingZeros(ParsedNumber *number) {
    if (number->droppedNonZero) return;
    while (number->digitCount > 0 && number->digits[number->digitCount - 1] == '0') {
        --number->digitCount;
        ++number->exponent;
    }
    if (number->digitCount == 0) number->exponent = 0;
}

int RadixDigit(OLECHAR unit, int bitsPerDigit) {
    if (bitsPerDigit == 3) return unit >= u'0' && unit <= u'7' ? DigitValue(unit) : -1;
    if (IsDigit(unit)) return DigitValue(unit);
    OLECHAR lower = LowerAscii(unit);
    return lower >= u'a' && lower <= u'f' ? lower - u'a' + 10 : -1;
}

// The text after '&': "H" or "O" and the digits, then only white space.
HRESULT ParseRadix(const OLECHAR *at, ParsedNumber *number) {
    OLECHAR kind = LowerAscii(*at++);
    int bitsPerDigit = kind == u'h' ? 4 : kind == u'o' ? 3 : 0;
    if (bitsPerDigit == 0) return DISP_E_TYPEMISMATCH;
    const OLECHAR *start = at;
    std::uint64_t value = 0;
    bool overflow = false;
    for (int digit; (digit = RadixDigit(*at, bitsPerDigit)) >= 0; ++at) {
        overflow = overflow || (value >> (64 - bitsPerDigit)) != 0;
        value = value << bitsPerDigit | static_cast<std::uint64_t>(digit);
    }
    if (at == start || *SkipSpaces(at) != 0) return DISP_E_TYPEMISMATCH;
    if (overflow) return DISP_E_OVERFLOW;
    number->isRadix = true;
    number->radixValue = value;
    return S_OK;
}

}  // namespace

HRESULT ParseNumber(const OLECHAR *text, ParsedNumber *number) {
    number->negative = number->isRadix = number->droppedNonZero = false;
    number->radixValue = 0;
    number->digitCount = 0;
    number->exponent = 0;
    if (text == nullptr) return DISP_E_TYPEMISMATCH;
    const OLECHAR *at = SkipSpaces(text);
    if (*at == u'&') return ParseRadix(at + 1, number);
    SignMarks marks{};
    at = ReadDigits(ReadPrefix(at, &marks), number);
    if (at != nullptr) at = ReadExponent(at, number);
    if (at != nullptr) at = ReadSuffix(at, &marks);
    if (at == nullptr || *SkipSpaces(at) != 0) return DISP_E_TYPEMISMATCH;
    DropTrailingZeros(number);
    number->negative = marks.negative && number->digitCount > 0;
    return S_OK;
}

}  // namespace oleaut
