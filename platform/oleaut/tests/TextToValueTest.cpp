/*
 * Checks how the VarXxFromStr functions turn text into integers, reals, currency, decimals and
 * booleans, and which status they give when they refuse. Most tests hand a table of texts,
 * statuses and values to ExpectFromText, which calls the converter on each row and compares the
 * value only when both the expected and the actual status are S_OK; the value in a failing row is
 * therefore just a filler. Types for which a plain == will not do pass one of the comparison
 * functions defined first. Texts too long for a table, null pointers and other locales are tested
 * by direct calls.
 */
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "ConversionCases.h"
#include "TextTestSupport.h"

using namespace oleaut_test;

namespace {

// For text that is a well-formed number but lies outside the target type, such as "256" for a byte
// or "1e400" for a 16-bit integer.
constexpr HRESULT kOverflow = DISP_E_OVERFLOW;
// For text that does not follow the number syntax at all, such as "1e" or "1.2.3", whatever the
// target type.
constexpr HRESULT kMismatch = DISP_E_TYPEMISMATCH;

// Compares representations, because == would accept -0.0 for 0.0. The row that reads "-0" as a
// double depends on this: it passes only if the result is positive zero.
bool SameBits(double actual, double expected) {
    return std::memcmp(&actual, &expected, sizeof actual) == 0;
}

::testing::AssertionResult SameDouble(const double &actual, const double &expected) {
    return ::testing::AssertionResult(SameBits(actual, expected))
           << std::hexfloat << actual << ", expected " << expected;
}

::testing::AssertionResult SameSingle(const float &actual, const float &expected) {
    // Bitwise for the same reason as the doubles, and on the float itself, so that a result one
    // step away from the expected single is a failure.
    return ::testing::AssertionResult(std::memcmp(&actual, &expected, sizeof actual) == 0)
           << std::hexfloat << actual << ", expected " << expected;
}

::testing::AssertionResult SameCurrency(const CY &actual, const CY &expected) {
    return ::testing::AssertionResult(actual.int64 == expected.int64)
           << actual.int64 << ", expected " << expected.int64;
}

::testing::AssertionResult SameDecimal(const DECIMAL &actual, const DECIMAL &expected) {
    // The decimals are wrapped in VARIANTs so that the shared SameValue can do the comparing and
    // word the failure message.
    VARIANT a{}, e{};
    a.decVal = actual;
    // The tag must be set after decVal: in a VARIANT the DECIMAL overlays the whole structure, and
    // its reserved first word shares storage with vt, so assigning decVal later would overwrite
    // the tag.
    a.vt = VT_DECIMAL;
    e.decVal = expected;
    e.vt = VT_DECIMAL;
    return SameValue(a, e);
}

// Builds a currency from its raw integer, which counts ten-thousandths: Units(12345000) is
// 1234.50.
CY Units(LONGLONG units) {
    CY value;
    value.int64 = units;
    return value;
}

}  // namespace

// Every accepted syntax, read into a 16-bit integer.
TEST(OleAutTextToValue, NumberSyntax) {
    // The group separator is not held to groups of three, so "1,2,3" is 123. A sign may stand
    // before or after the number but not both, and parentheses count as a minus, which is why
    // "(-1)" is refused. Fractions round half to even here too: ".5" gives 0 and "15E-1", which is
    // 1.5, gives 2.
    ExpectFromText<SHORT>(VarI2FromStr, {
        {u"12", S_OK, 12},
        {u" \t12 \r\n", S_OK, 12},
        {u"+7", S_OK, 7},
        {u"-7", S_OK, -7},
        {u"7-", S_OK, -7},
        {u"7+", S_OK, 7},
        {u"(7)", S_OK, -7},
        {u" ( 7 ) ", kMismatch, 0},
        {u"1,234", S_OK, 1234},
        {u"1,2,3", S_OK, 123},
        {u"$1,234", S_OK, 1234},
        {u"-$5", S_OK, -5},
        {u"$-5", S_OK, -5},
        {u"($5)", S_OK, -5},
        {u"$5-", S_OK, -5},
        {u"1.5e3", S_OK, 1500},
        {u"15E-1", S_OK, 2},
        {u"2e+2", S_OK, 200},
        {u".5", S_OK, 0},
        {u"5.", S_OK, 5},
        {u"00012", S_OK, 12},
        {u"&H7FFF", S_OK, 32767},
        {u"&hff", S_OK, 255},
        {u"&O17", S_OK, 15},
        {u" &o777 ", S_OK, 511},
        {u"", kMismatch, 0},
        {u"   ", kMismatch, 0},
        {u"abc", kMismatch, 0},
        {u"12abc", kMismatch, 0},
        {u"1 2", kMismatch, 0},
        {u"--1", kMismatch, 0},
        {u"-1-", kMismatch, 0},
        {u"(-1)", kMismatch, 0},
        {u"(1", kMismatch, 0},
        {u"1)", kMismatch, 0},
        {u"$$1", kMismatch, 0},
        {u",1", kMismatch, 0},
        {u"1.2,3", kMismatch, 0},
        {u"1.2.3", kMismatch, 0},
        {u".", kMismatch, 0},
        {u"e5", kMismatch, 0},
        {u"1e", kMismatch, 0},
        {u"1e+", kMismatch, 0},
        {u"&H", kMismatch, 0},
        {u"&HG", kMismatch, 0},
        {u"&O8", kMismatch, 0},
        {u"&X1", kMismatch, 0},
        {u"-&H1", kMismatch, 0},
        {u"&H1 2", kMismatch, 0},
    });
    SHORT value = 0;
    // Null text is reported like empty text, as a mismatch, while a null result pointer is an
    // invalid argument even though the text "1" is good.
    EXPECT_EQ(VarI2FromStr(nullptr, LOCALE_SYSTEM_DEFAULT, 0, &value), kMismatch);
    EXPECT_EQ(VarI2FromStr(u"1", LOCALE_SYSTEM_DEFAULT, 0, nullptr), E_INVALIDARG);
}

// White space may follow a leading sign and a leading '$'; ',' may stand anywhere among the
// digits of the whole part after the first; '$' may follow the number, once or more; the no-break
// space is white space.
TEST(OleAutTextToValue, MarksWherePeopleTypeThem) {
    ExpectFromText<CY>(VarCyFromStr, {
        {u"- 1", S_OK, Units(-10000)},
        {u"+ 1", S_OK, Units(10000)},
        {u"$ 1", S_OK, Units(10000)},
        {u"$ 1,234.50", S_OK, Units(12345000)},
        {u"- $ 5", S_OK, Units(-50000)},
        {u"$ -\t5", S_OK, Units(-50000)},
        {u"($ 5)", S_OK, Units(-50000)},
        {u"-  ", kMismatch, Units(0)},
        {u"$ ", kMismatch, Units(0)},
        {u"1 -", kMismatch, Units(0)},
        {u"1,,234", S_OK, Units(12340000)},
        {u"123,", S_OK, Units(1230000)},
        {u"1,234,", S_OK, Units(12340000)},
        {u"1,234,.5", S_OK, Units(12345000)},
        {u",1", kMismatch, Units(0)},
        {u"1.2,3", kMismatch, Units(0)},
        {u"1e3,", kMismatch, Units(0)},
        {u"1$", S_OK, Units(10000)},
        {u"1.50$", S_OK, Units(15000)},
        {u"11$$", S_OK, Units(110000)},
        {u"$1$", S_OK, Units(10000)},
        {u"5-$", S_OK, Units(-50000)},
        {u"5$-", S_OK, Units(-50000)},
        {u"(5$)", S_OK, Units(-50000)},
        {u"1e2$", S_OK, Units(1000000)},
        {u"$$1", kMismatch, Units(0)},
        {u"1$2", kMismatch, Units(0)},
        {u"$", kMismatch, Units(0)},
        {u"\u00A01\u00A0", S_OK, Units(10000)},
        {u"-\u00A01", S_OK, Units(-10000)},
        {u"\u00A0\u00A0", kMismatch, Units(0)},
        {u"1\u20092", kMismatch, Units(0)},
    }, SameCurrency);
}

// Rounding comes before the range check, so a text slightly outside the range can still be
// accepted if it rounds back into it.
TEST(OleAutTextToValue, IntegersRoundHalfToEvenAndCheckTheirRange) {
    // -0.5 is a tie that goes to the even 0 and fits, while -0.6 rounds to -1 and overflows. At
    // the top, 254.5 goes to the even 254, but 255.5 goes to 256 and overflows.
    ExpectFromText<BYTE>(VarUI1FromStr, {
        {u"0", S_OK, 0},
        {u"255", S_OK, 255},
        {u"256", kOverflow, 0},
        {u"-1", kOverflow, 0},
        {u"1.5", S_OK, 2},
        {u"2.5", S_OK, 2},
        {u"254.5", S_OK, 254},
        {u"255.5", kOverflow, 0},
        {u"-0.4", S_OK, 0},
        {u"-0.5", S_OK, 0},
        {u"-0.6", kOverflow, 0},
        {u"&HFF", S_OK, 255},
        {u"&H100", kOverflow, 0},
    });
    // The limits are not symmetric under rounding: 32767.5 ties to the even 32768 and overflows,
    // while -32768.5 ties to the even -32768 and fits. Hexadecimal text gives the bit pattern of
    // the target, so &H8000 is -32768 although the decimal 32768 overflows; only bits beyond the
    // width, as in &H10000, are an overflow.
    ExpectFromText<SHORT>(VarI2FromStr, {
        {u"32767", S_OK, 32767},
        {u"32768", kOverflow, 0},
        {u"-32768", S_OK, -32768},
        {u"-32769", kOverflow, 0},
        {u"2.5", S_OK, 2},
        {u"3.5", S_OK, 4},
        {u"-2.5", S_OK, -2},
        {u"2.5000001", S_OK, 3},
        {u"32767.5", kOverflow, 0},
        {u"-32768.5", S_OK, -32768},
        {u"&HFFFF", S_OK, -1},
        {u"&H8000", S_OK, -32768},
        {u"&H10000", kOverflow, 0},
        {u"1e400", kOverflow, 0},
        {u"1e-400", S_OK, 0},
    });
    ExpectFromText<CHAR>(VarI1FromStr, {
        {u"127", S_OK, 127},
        {u"128", kOverflow, 0},
        {u"-128", S_OK, -128},
        {u"-129", kOverflow, 0},
        {u"&HFF", S_OK, -1},
    });
    ExpectFromText<USHORT>(VarUI2FromStr, {
        {u"65535", S_OK, 65535},
        {u"65536", kOverflow, 0},
        {u"&HFFFF", S_OK, 65535},
    });
    // The width of the target, not the number of digits typed, decides the sign of a hexadecimal
    // text: &HFFFF is 65535 here but -1 as a 16-bit integer.
    ExpectFromText<LONG>(VarI4FromStr, {
        {u"2147483647", S_OK, 2147483647},
        {u"2,147,483,647", S_OK, 2147483647},
        {u"2147483648", kOverflow, 0},
        {u"-2147483648", S_OK, INT32_MIN},
        {u"-2147483649", kOverflow, 0},
        {u"2147483647.5", kOverflow, 0},
        {u"1.5e9", S_OK, 1500000000},
        {u"&HFFFFFFFF", S_OK, -1},
        {u"&HFFFF", S_OK, 65535},
    });
    ExpectFromText<ULONG>(VarUI4FromStr, {
        {u"4294967295", S_OK, UINT32_MAX},
        {u"4294967296", kOverflow, 0},
    });
    // The octal limit falls inside a digit: 22 octal digits could hold 66 bits, so the first may
    // be at most 1. A 1 followed by 21 sevens is 64 one bits, or -1, and a first digit of 2 needs
    // a 65th bit.
    ExpectFromText<LONGLONG>(VarI8FromStr, {
        {u"9223372036854775807", S_OK, INT64_MAX},
        {u"9223372036854775808", kOverflow, 0},
        {u"-9223372036854775808", S_OK, INT64_MIN},
        {u"&HFFFFFFFFFFFFFFFF", S_OK, -1},
        {u"&O1777777777777777777777", S_OK, -1},
        {u"&H10000000000000000", kOverflow, 0},
        {u"&O2000000000000000000000", kOverflow, 0},
    });
    // The same 64 one bits that read as -1 into a signed integer are the maximum here.
    ExpectFromText<ULONGLONG>(VarUI8FromStr, {
        {u"18446744073709551615", S_OK, UINT64_MAX},
        {u"18446744073709551616", kOverflow, 0},
        {u"&HFFFFFFFFFFFFFFFF", S_OK, UINT64_MAX},
    });
}

// A tie decided by a digit far beyond the digits that are kept for reading.
TEST(OleAutTextToValue, DigitsBeyondTheKeptOnesStillRound) {
    // The thousand zeros leave the value at exactly 2.5, so the tie must still go to the even 2.
    std::u16string tie = u"2.5" + std::u16string(1000, u'0');
    LONG value = 0;
    ASSERT_EQ(VarI4FromStr(tie.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &value), S_OK);
    EXPECT_EQ(value, 2);
    // One nonzero digit after all those zeros puts the value above the tie, so it must round to 3.
    // A reader that simply dropped the far digits would still answer 2.
    std::u16string above = tie + u"1";
    ASSERT_EQ(VarI4FromStr(above.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &value), S_OK);
    EXPECT_EQ(value, 3);

    // 1 + 2^-53 is halfway between 1 and the next double: a tie goes to 1, anything above to
    // the next double.
    std::u16string half = u"1.00000000000000011102230246251565404236316680908203125";
    // The extra digit stands more than 900 places after the point, yet it has to move the result
    // by one whole step of a double.
    std::u16string halfAndMore = half + std::u16string(900, u'0') + u"1";
    double real = 0;
    ASSERT_EQ(VarR8FromStr(half.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &real), S_OK);
    EXPECT_EQ(real, 1.0);
    ASSERT_EQ(VarR8FromStr(halfAndMore.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &real), S_OK);
    EXPECT_EQ(real, std::nextafter(1.0, 2.0));

    // The value is 1e-901, far below the smallest double, and reads as zero with S_OK: underflow
    // is not an error. The variable still holds the nonzero result of the previous read, so the
    // check also shows that zero was really written.
    std::u16string tiny = u"0." + std::u16string(900, u'0') + u"1";
    ASSERT_EQ(VarR8FromStr(tiny.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &real), S_OK);
    EXPECT_EQ(real, 0.0);
    // This is 1e400, written without an exponent; too large a value is an overflow however it is
    // spelled.
    std::u16string huge = u"1" + std::u16string(400, u'0');
    EXPECT_EQ(VarR8FromStr(huge.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &real), kOverflow);
}

TEST(OleAutTextToValue, Doubles) {
    // Hexadecimal text is taken as unsigned here: sixteen F digits are 2^64 - 1, which rounds to
    // the double 2^64 and not to -1. Near the top, 1.7976931348623157e308 rounds to DBL_MAX, while
    // ...159e308 lies more than half a step above it and overflows. The words for NaN and infinity
    // are not numbers to this reader.
    ExpectFromText<double>(VarR8FromStr, {
        {u"1.5", S_OK, 1.5},
        {u"-0.1", S_OK, -0.1},
        {u"0.1", S_OK, 0.1},
        {u"-0", S_OK, 0.0},
        {u"(2.5)", S_OK, -2.5},
        {u"$1,234.5", S_OK, 1234.5},
        {u"1.5e3", S_OK, 1500},
        {u"1E-5", S_OK, 1e-5},
        {u"&HFF", S_OK, 255},
        {u"&HFFFFFFFFFFFFFFFF", S_OK, 0x1p64},
        {u"123456789012345678901234567890", S_OK, 1.2345678901234568e29},
        {u"1.7976931348623157e308", S_OK, DBL_MAX},
        {u"1.7976931348623159e308", kOverflow, 0},
        // The largest double shown with 15 digits rounds up beyond it.
        {u"1.79769313486232E+308", kOverflow, 0},
        {u"-1e309", kOverflow, 0},
        {u"4.9e-324", S_OK, 4.9e-324},
        {u"1e-400", S_OK, 0},
        {u"1.5.", kMismatch, 0},
        {u"NaN", kMismatch, 0},
        {u"Infinity", kMismatch, 0},
    }, SameDouble);
}

TEST(OleAutTextToValue, SinglesRoundOnceFromTheDigits) {
    // 16777217 is 2^24 + 1, halfway between the singles 16777216 and 16777218, and goes to the one
    // with the even mantissa, 16777216.
    ExpectFromText<float>(VarR4FromStr, {
        {u"0.1", S_OK, 0.1f},
        {u"-2.5", S_OK, -2.5f},
        {u"16777217", S_OK, 16777216.0f},
        {u"3.4028235e38", S_OK, FLT_MAX},
        {u"3.5e38", kOverflow, 0},
        {u"1e-50", S_OK, 0},
        // Through a double this would be the tie 1 + 2^-24 and round down to 1.
        {u"1.00000005960464477539062500001", S_OK, 1.00000012f},
        {u"x", kMismatch, 0},
    }, SameSingle);
}

TEST(OleAutTextToValue, CurrencyKeepsFourDecimalsRoundedHalfToEven) {
    // Ties are judged in ten-thousandths: 0.00015 is 1.5 units and gives 2, 0.00025 is 2.5 units
    // and also gives 2, and 0.000250001 is just above that tie and gives 3. Hexadecimal text
    // states whole currency, not raw units, so &H10 is 16.0000. The lowest value accepts a further
    // half unit, because that tie goes back to the even INT64_MIN.
    ExpectFromText<CY>(VarCyFromStr, {
        {u"1.23456", S_OK, Units(12346)},
        {u"0.00005", S_OK, Units(0)},
        {u"0.00015", S_OK, Units(2)},
        {u"0.00025", S_OK, Units(2)},
        {u"0.000250001", S_OK, Units(3)},
        {u"-1.5", S_OK, Units(-15000)},
        {u"$1,234.56", S_OK, Units(12345600)},
        {u"(0.0001)", S_OK, Units(-1)},
        {u"1e3", S_OK, Units(10000000)},
        {u"&H10", S_OK, Units(160000)},
        {u"922337203685477.5807", S_OK, Units(INT64_MAX)},
        {u"922337203685477.5808", kOverflow, Units(0)},
        {u"-922337203685477.5808", S_OK, Units(INT64_MIN)},
        {u"-922337203685477.58085", S_OK, Units(INT64_MIN)},
        {u"-922337203685477.5809", kOverflow, Units(0)},
        {u"1e20", kOverflow, Units(0)},
        {u"1.2.3", kMismatch, Units(0)},
    }, SameCurrency);
}

TEST(OleAutTextToValue, DecimalsKeepTwentyEightDigits) {
    // 10^28 split as a DECIMAL stores its 96-bit mantissa: the low 64 bits here and the high 32
    // bits in the next constant.
    const ULONGLONG tenTo28Low = 0x3E25026110000000u;
    const ULONG tenTo28High = 0x204FCE5E;
    // A 29th decimal is rounded half to even: ...6785 keeps its even 8 and ...6775 raises its odd
    // 7, so both end in 8. 1e-29 is a tenth of the last place and becomes zero. The largest whole
    // number is 2^96 - 1, and one more overflows, since there are no decimals left to give up.
    ExpectFromText<DECIMAL>(VarDecFromStr, {
        {u"1.5", S_OK, DecimalOf(false, 1, 0, 15)},
        {u"-0.0001", S_OK, DecimalOf(true, 4, 0, 1)},
        {u"-0", S_OK, DecimalOf(false, 0, 0, 0)},
        {u"$1,000", S_OK, DecimalOf(false, 0, 0, 1000)},
        {u"79228162514264337593543950335", S_OK,
         DecimalOf(false, 0, UINT32_MAX, UINT64_MAX)},
        {u"79228162514264337593543950336", kOverflow, {}},
        {u"0.1234567890123456789012345678", S_OK,
         DecimalOf(false, 28, 0x3FD35EB, 0x6D797A91BE38F34Eu)},
        {u"0.12345678901234567890123456785", S_OK,
         DecimalOf(false, 28, 0x3FD35EB, 0x6D797A91BE38F34Eu)},
        {u"0.12345678901234567890123456775", S_OK,
         DecimalOf(false, 28, 0x3FD35EB, 0x6D797A91BE38F34Eu)},
        // 29 nines do not fit in 96 bits: one decimal fewer, rounded up.
        {u"9.9999999999999999999999999999", S_OK,
         DecimalOf(false, 27, tenTo28High, tenTo28Low)},
        {u"1e28", S_OK, DecimalOf(false, 0, tenTo28High, tenTo28Low)},
        {u"1e-29", S_OK, DecimalOf(false, 28, 0, 0)},
        {u"1e29", kOverflow, {}},
        {u"&HFFFFFFFFFFFFFFFF", S_OK, DecimalOf(false, 0, 0, UINT64_MAX)},
        {u"", kMismatch, {}},
    }, SameDecimal);
}

TEST(OleAutTextToValue, BooleansByWordOrNumber) {
    // A number is true when it is not zero, and its range matches that of a double: 1e309
    // overflows instead of being true, and 1e-400 counts as zero and so is false. The # marks must
    // come as a pair directly around a word; spaces may stand outside them but not inside, and
    // they do not work around numbers.
    ExpectFromText<VARIANT_BOOL>(VarBoolFromStr, {
        {u"True", S_OK, VARIANT_TRUE},
        {u" tRuE ", S_OK, VARIANT_TRUE},
        {u"FALSE", S_OK, VARIANT_FALSE},
        {u"1", S_OK, VARIANT_TRUE},
        {u"-2.5", S_OK, VARIANT_TRUE},
        {u"0", S_OK, VARIANT_FALSE},
        {u"0.000", S_OK, VARIANT_FALSE},
        {u"&H0", S_OK, VARIANT_FALSE},
        {u"1e999", kOverflow, 0},
        {u"1e-400", S_OK, VARIANT_FALSE},
        {u"1e309", kOverflow, 0},
        {u"-1e309", kOverflow, 0},
        {u"#TRUE#", S_OK, VARIANT_TRUE},
        {u" #FALSE# ", S_OK, VARIANT_FALSE},
        {u"#true#", S_OK, VARIANT_TRUE},
        {u"#TRUE", kMismatch, 0},
        {u"TRUE#", kMismatch, 0},
        {u"# TRUE #", kMismatch, 0},
        {u"#1#", kMismatch, 0},
        {u"yes", kMismatch, 0},
        {u"True1", kMismatch, 0},
        {u"True False", kMismatch, 0},
        {u"", kMismatch, 0},
    });
}

// Every locale is served as English (United States).
TEST(OleAutTextToValue, EveryLocaleReadsTheSameForms) {
    // The text uses both ',' and '.', so a locale that exchanged their roles could not give
    // 1234.5. The flag asks for the locale's standard settings in place of the user's own changes.
    for (LCID locale : {0x0000u, 0x0400u, 0x0409u, 0x0800u, 0x0407u}) {
        double value = 0;
        EXPECT_EQ(VarR8FromStr(u"1,234.5", locale, LOCALE_NOUSEROVERRIDE, &value), S_OK);
        EXPECT_EQ(value, 1234.5) << locale;
    }
}
