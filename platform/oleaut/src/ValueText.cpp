/*
 * Turns text into a VARIANT of a requested type and a VARIANT back into text. Reading goes from
 * the parser to a Number, which WriteNumber then stores; the target type decides how the parsed
 * digits are rounded on the way. Dates have their own parser, and Booleans try their words before
 * falling back to a number. Showing picks a formatter by the type of the VARIANT, builds the
 * characters in a ShortText and makes the BSTR last.
 */
#include "ValueText.h"

#include "DateText.h"
#include "Number.h"
#include "NumberFormat.h"
#include "NumberParse.h"
#include "TextScan.h"

namespace oleaut {

namespace {

// The width of a signed integer type; 0 for any other type.
int SignedWidth(VARTYPE type) {
    switch (type) {
        case VT_I1:
            return 8;
        case VT_I2:
            return 16;
        case VT_I4:
        case VT_INT:
            return 32;
        case VT_I8:
            return 64;
        // VT_CY, VT_DECIMAL and the unsigned types land here too, so a radix number for them is
        // never taken as negative.
        default:
            return 0;
    }
}

// A hexadecimal or octal number: the bit pattern of a signed type that holds it unsigned.
Number RadixNumber(std::uint64_t value, VARTYPE type) {
    int width = SignedWidth(type);
    // Bits above the width mean the number is no pattern of the type: "&H1FFFF" for VT_I2 stays
    // 131071. Testing for 64 first avoids an undefined shift.
    if (width == 0 || (width < 64 && value >> width != 0)) return UnsignedNumber(value);
    std::uint64_t signBit = std::uint64_t{1} << (width - 1);
    if ((value & signBit) == 0) return UnsignedNumber(value);
    // Builds the ones of the width without shifting by 64: 0x8000 | 0x7FFF is 0xFFFF.
    std::uint64_t widthMask = signBit | (signBit - 1);
    // Setting the bits above the width extends the sign: 0x8000 as VT_I2 becomes -32768.
    return SignedNumber(static_cast<std::int64_t>(value | ~widthMask));
}

// The number to convert to an integer type, VT_CY or VT_DECIMAL: already rounded to the places
// of the type, so that no second rounding follows.
HRESULT ExactNumber(const ParsedNumber &parsed, VARTYPE type, Number *number) {
    if (parsed.isRadix) {
        *number = RadixNumber(parsed.radixValue, type);
        return S_OK;
    }
    ScaledDecimal scaled;
    // Rounding works on the decimal digits, not on a double: "2.50000000000000000001" as VT_I4
    // gives 3, where a double would have lost the tail and given 2. VT_CY keeps four places.
    HRESULT status = type == VT_DECIMAL ? DecimalFromParsed(parsed, &scaled)
                                        : ScaledFromParsed(parsed, type == VT_CY ? 4 : 0, &scaled);
    if (SUCCEEDED(status)) *number = ScaledNumber(scaled);
    return status;
}

HRESULT NumberFromText(LPCOLESTR text, VARTYPE type, Number *number) {
    ParsedNumber parsed;
    HRESULT status = ParseNumber(text, &parsed);
    if (FAILED(status)) return status;
    switch (type) {
        case VT_R8: {
            double value;
            status = DoubleFromParsed(parsed, &value);
            *number = DoubleNumber(value);
            return status;
        }
        // Rounding straight from the digits to a float avoids rounding twice; widening the float
        // to a double afterwards is exact.
        case VT_R4: {
            float value;
            status = SingleFromParsed(parsed, &value);
            *number = DoubleNumber(value);
            return status;
        }
        default:
            return ExactNumber(parsed, type, number);
    }
}

// "True" or "False", also between '#' ("#TRUE#"), in any case with white space around: 1 or 0;
// -1 for any other text.
int BooleanWord(LPCOLESTR text) {
    const OLECHAR *begin = SkipSpaces(text);
    bool hashed = *begin == u'#';
    if (hashed) ++begin;
    const OLECHAR *end = WordEnd(begin);
    const OLECHAR *after = end;
    // Only hashed text steps past its closing mark. "#True" meets its terminator here and returns
    // before anything beyond it is read.
    if (hashed && *after++ != u'#') return -1;
    // Most numbers leave here, since their first digit is no letter and ends the word at once.
    // Empty text passes with an empty word, which then matches neither name.
    if (*SkipSpaces(after) != 0) return -1;
    if (SameWord(begin, end, "true")) return 1;
    if (SameWord(begin, end, "false")) return 0;
    return -1;
}

// The words first, then any number as a double: true when that double is not 0.
HRESULT BooleanFromText(LPCOLESTR text, Number *number) {
    // BooleanWord reads through the pointer, so null text skips it and gets DISP_E_TYPEMISMATCH
    // from ParseNumber.
    int word = text != nullptr ? BooleanWord(text) : -1;
    if (word < 0) return NumberFromText(text, VT_R8, number);
    *number = SignedNumber(word);
    return S_OK;
}

HRESULT ShownInteger(const VARIANT &value, ShortText *text) {
    Number number;
    HRESULT status = ReadNumber(value, &number);
    if (FAILED(status)) return status;
    *text = number.kind == Number::Kind::Unsigned ? UnsignedText(number.natural)
                                                  : SignedText(number.whole);
    return S_OK;
}

HRESULT ShownDecimal(const DECIMAL &value, ShortText *text) {
    ScaledDecimal scaled;
    HRESULT status = ScaledFromDecimal(value, &scaled);
    if (SUCCEEDED(status)) *text = ScaledText(scaled);
    return status;
}

ShortText ShownBoolean(VARIANT_BOOL value, ULONG flags) {
    // Without either flag the held value is shown as it is, so 5 gives "5"; with one, any value
    // but 0 gives "True".
    if ((flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) == 0) return SignedText(value);
    ShortText text;
    text.Append(value != VARIANT_FALSE ? "True" : "False");
    return text;
}

HRESULT ShownText(const VARIANT &value, ULONG flags, ShortText *text) {
    switch (value.vt) {
        case VT_BOOL:
            *text = ShownBoolean(value.boolVal, flags);
            return S_OK;
        case VT_R4:
            *text = SingleText(value.fltVal);
            return S_OK;
        case VT_R8:
            *text = DoubleText(value.dblVal);
            return S_OK;
        case VT_CY:
            *text = ScaledText(ScaledFromCurrency(value.cyVal));
            return S_OK;
        case VT_DECIMAL:
            return ShownDecimal(value.decVal, text);
        case VT_DATE:
            return DateText(value.date, flags, text);
        // Any type not listed goes to ReadNumber, whose failure is passed on.
        default:
            return ShownInteger(value, text);
    }
}

}  // namespace

HRESULT ValueFromText(LPCOLESTR text, VARTYPE type, VARIANT *result) {
    // A DATE is a double, so the parsed date travels as a double Number and WriteNumber gets
    // VT_DATE to store it as such.
    if (type == VT_DATE) {
        DATE date;
        HRESULT status = ParseDate(text, 0, &date);
        if (FAILED(status)) return status;
        return WriteNumber(DoubleNumber(date), VT_DATE, result);
    }
    Number number;
    HRESULT status =
        type == VT_BOOL ? BooleanFromText(text, &number) : NumberFromText(text, type, &number);
    if (FAILED(status)) return status;
    return WriteNumber(number, type, result);
}

HRESULT TextFromValue(const VARIANT &value, ULONG flags, BSTR *text) {
    ShortText shown;
    HRESULT status = ShownText(value, flags, &shown);
    if (FAILED(status)) return status;
    // The BSTR is allocated only after the text is complete, so the failure paths above have
    // nothing to free.
    return BstrFromText(shown.View(), text);
}

}  // namespace oleaut
