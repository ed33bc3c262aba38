/*
 * Checks the text that the OLE Automation VarBstrFrom conversions give for integers,
 * floating-point numbers, currency, decimals and booleans. Single values pass through Shown and
 * tables of values through ExpectToText, which take the conversion function as an argument, while
 * decimals have a local helper because they are passed by address. The floating-point tables fix
 * two choices made in order: round to the type's digit limit first, then pick plain or exponent
 * form from the rounded value.
 */
#include <cfloat>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "ConversionCases.h"
#include "OleAutTestSupport.h"
#include "TextTestSupport.h"

using namespace oleaut_test;

namespace {

// CY counts ten-thousandths in a 64-bit integer, so 12345 units are the amount 1.2345. Starting
// from units keeps the amounts exact, with no floating-point step.
CY Units(LONGLONG units) {
    CY value;
    value.int64 = units;
    return value;
}

// A failed conversion comes back as the word "failed", which no expected number equals, so the
// comparison in the test reports it.
std::u16string DecimalShown(const DECIMAL &value) {
    BSTR text = nullptr;
    HRESULT status = VarBstrFromDec(&value, LOCALE_SYSTEM_DEFAULT, 0, &text);
    if (FAILED(status)) return u"failed";
    // The length stored with the BSTR sets how much is copied, and the copy must be made before
    // the BSTR is freed.
    std::u16string result(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}

}  // namespace

TEST(OleAutValueToText, IntegersAtTheirLimits) {
    EXPECT_EQ(Shown<BYTE>(VarBstrFromUI1, 255), u"255");
    EXPECT_EQ(Shown<BYTE>(VarBstrFromUI1, 0), u"0");
    // The magnitude of the lowest value does not fit its own type: 32768 is beyond SHORT, so
    // negating in the same width would go wrong. INT64_MIN below is the same case in 64 bits.
    EXPECT_EQ(Shown<SHORT>(VarBstrFromI2, -32768), u"-32768");
    EXPECT_EQ(Shown<SHORT>(VarBstrFromI2, 32767), u"32767");
    EXPECT_EQ(Shown<LONG>(VarBstrFromI4, INT32_MAX), u"2147483647");
    EXPECT_EQ(Shown<LONG>(VarBstrFromI4, -1234567), u"-1234567");
    EXPECT_EQ(Shown<CHAR>(VarBstrFromI1, -128), u"-128");
    EXPECT_EQ(Shown<USHORT>(VarBstrFromUI2, 65535), u"65535");
    EXPECT_EQ(Shown<ULONG>(VarBstrFromUI4, UINT32_MAX), u"4294967295");
    EXPECT_EQ(Shown<LONGLONG>(VarBstrFromI8, INT64_MIN), u"-9223372036854775808");
    EXPECT_EQ(Shown<ULONGLONG>(VarBstrFromUI8, UINT64_MAX), u"18446744073709551615");
    EXPECT_EQ(VarBstrFromI4(1, LOCALE_SYSTEM_DEFAULT, 0, nullptr), E_INVALIDARG);
}

TEST(OleAutValueToText, DoublesWithFifteenSignificantDigits) {
    // 1e14 has 15 integer digits and stays plain; 1e15 needs 16 and takes an exponent.
    // 999999999999999.9 has 15 integer digits too, but rounds up to 1E+15, so the form depends on
    // the rounded value. At the small end 0.0001 is still plain and 0.00001 is not. Exponents
    // carry a sign and at least two digits.
    ExpectToText<double>(VarBstrFromR8, {
        {0.0, u"0"},
        {-0.0, u"0"},
        {1.5, u"1.5"},
        {-1.5, u"-1.5"},
        {0.1, u"0.1"},
        {0.1 + 0.2, u"0.3"},
        {1.0 / 3, u"0.333333333333333"},
        {2.0 / 3, u"0.666666666666667"},
        {-2.0 / 3, u"-0.666666666666667"},
        {1234.5, u"1234.5"},
        {100, u"100"},
        {1e14, u"100000000000000"},
        {123456789012345.0, u"123456789012345"},
        {999999999999999.0, u"999999999999999"},
        {999999999999999.9, u"1E+15"},
        {1e15, u"1E+15"},
        {1e16, u"1E+16"},
        {1234567890123456.0, u"1.23456789012346E+15"},
        {-1.5e100, u"-1.5E+100"},
        {0.0001, u"0.0001"},
        {0.00012345, u"0.00012345"},
        {0.0000999999999999999999, u"0.0001"},
        {0.00001, u"1E-05"},
        {1.5e-5, u"1.5E-05"},
        {1e-100, u"1E-100"},
        {DBL_MAX, u"1.79769313486232E+308"},
        {4.9406564584124654e-324, u"4.94065645841247E-324"},
        {NAN, u"NaN"},
        {INFINITY, u"Infinity"},
        {-INFINITY, u"-Infinity"},
    });
}

// A value exactly halfway at the last digit shown rounds away from zero; any other value to the
// nearest by its exact digits, not by digits already rounded once.
TEST(OleAutValueToText, TiesAtTheLastDigitRoundAwayFromZero) {
    // 562949953421312.5 is stored exactly and its half falls just after the 15th digit, so it
    // becomes ...313, where rounding half to even would give ...312. 6958.328667684435 only looks
    // like a tie: the nearest double lies slightly below it, so the last digit shown stays 3.
    ExpectToText<double>(VarBstrFromR8, {
        {562949953421312.5, u"562949953421313"},
        {-562949953421312.5, u"-562949953421313"},
        {281474976710656.5, u"281474976710657"},
        {999999999999999.5, u"1E+15"},
        {1000000000000005.0, u"1.00000000000001E+15"},
        {10000000000000050.0, u"1.00000000000001E+16"},
        {10000000000000051.0, u"1.00000000000001E+16"},
        {0x1p70, u"1.18059162071741E+21"},
        {0.000012345678901234525, u"1.23456789012345E-05"},
        {-999999999999999.5, u"-1E+15"},
        {562949953421312.375, u"562949953421312"},
        {562949953421312.625, u"562949953421313"},
        {6958.328667684435, u"6958.32866768443"},
        {324591311.94240046, u"324591311.9424"},
        {0.5, u"0.5"},
    });
    // 654322.25f has six integer digits, which leaves one decimal, and the exact tie goes up to
    // .3; 654322.125f is below the half and gives .1.
    ExpectToText<float>(VarBstrFromR4, {
        {654322.25f, u"654322.3"},
        {-654322.25f, u"-654322.3"},
        {8388606.5f, u"8388607"},
        {10000005.0f, u"1.000001E+07"},
        {654322.125f, u"654322.1"},
        {0.25f, u"0.25"},
    });
}

TEST(OleAutValueToText, SinglesWithSevenSignificantDigits) {
    // Singles need their own limit: with fifteen digits 0.1f would show as 0.100000001490116.
    // 16777216 has eight integer digits, one too many for the plain form.
    ExpectToText<float>(VarBstrFromR4, {
        {0.1f, u"0.1"},
        {0.5f, u"0.5"},
        {-2.25f, u"-2.25"},
        {1.0f / 3, u"0.3333333"},
        {1234567.0f, u"1234567"},
        {16777216.0f, u"1.677722E+07"},
        {1e-5f, u"1E-05"},
        {0.0001f, u"0.0001"},
        {FLT_MAX, u"3.402823E+38"},
    });
}

TEST(OleAutValueToText, CurrencyExactWithoutTrailingZeros) {
    EXPECT_EQ(Shown<CY>(VarBstrFromCy, Units(12345)), u"1.2345");
    EXPECT_EQ(Shown<CY>(VarBstrFromCy, Units(10000)), u"1");
    EXPECT_EQ(Shown<CY>(VarBstrFromCy, Units(15000)), u"1.5");
    EXPECT_EQ(Shown<CY>(VarBstrFromCy, Units(12340000)), u"1234");
    // The whole part is zero here, so the minus sign has to come from the units and not from the
    // whole part.
    EXPECT_EQ(Shown<CY>(VarBstrFromCy, Units(-1)), u"-0.0001");
    EXPECT_EQ(Shown<CY>(VarBstrFromCy, Units(0)), u"0");
    EXPECT_EQ(Shown<CY>(VarBstrFromCy, Units(INT64_MAX)), u"922337203685477.5807");
    EXPECT_EQ(Shown<CY>(VarBstrFromCy, Units(INT64_MIN)), u"-922337203685477.5808");
}

TEST(OleAutValueToText, DecimalsExactWithoutTrailingZeros) {
    // The arguments act as sign, scale, upper 32 bits and lower 64 bits of the coefficient: 150
    // with scale 2 is 1.50, shown as 1.5. Zeros before the decimal point stay, as 1000 with scale
    // 0 shows.
    EXPECT_EQ(DecimalShown(DecimalOf(false, 2, 0, 150)), u"1.5");
    EXPECT_EQ(DecimalShown(DecimalOf(false, 0, 0, 1000)), u"1000");
    EXPECT_EQ(DecimalShown(DecimalOf(true, 28, 0, 1)), u"-0.0000000000000000000000000001");
    EXPECT_EQ(DecimalShown(DecimalOf(false, 0, UINT32_MAX, UINT64_MAX)),
              u"79228162514264337593543950335");
    EXPECT_EQ(DecimalShown(DecimalOf(true, 28, UINT32_MAX, UINT64_MAX)),
              u"-7.9228162514264337593543950335");
    EXPECT_EQ(DecimalShown(DecimalOf(false, 5, 0, 0)), u"0");
    // A zero with its sign set shows no minus, as with the double -0.0.
    EXPECT_EQ(DecimalShown(DecimalOf(true, 0, 0, 0)), u"0");
    BSTR text = nullptr;
    // Scale 28 is the largest allowed, so 29 is refused, and the output pointer is still null
    // after both refusals.
    DECIMAL malformed = DecimalOf(false, 29, 0, 1);
    EXPECT_EQ(VarBstrFromDec(&malformed, LOCALE_SYSTEM_DEFAULT, 0, &text), E_INVALIDARG);
    EXPECT_EQ(VarBstrFromDec(nullptr, LOCALE_SYSTEM_DEFAULT, 0, &text), E_INVALIDARG);
    EXPECT_EQ(text, nullptr);
}

TEST(OleAutValueToText, BooleansAsNumbersOrWords) {
    EXPECT_EQ(Shown<VARIANT_BOOL>(VarBstrFromBool, VARIANT_TRUE), u"-1");
    EXPECT_EQ(Shown<VARIANT_BOOL>(VarBstrFromBool, VARIANT_FALSE), u"0");
    // Without a word flag the value is shown as a signed 16-bit number, not reduced to -1 or 0.
    // With a word flag, 1 reads as True just as VARIANT_TRUE does.
    EXPECT_EQ(Shown<VARIANT_BOOL>(VarBstrFromBool, 1), u"1");
    EXPECT_EQ(Shown<VARIANT_BOOL>(VarBstrFromBool, -32768), u"-32768");
    EXPECT_EQ(Shown<VARIANT_BOOL>(VarBstrFromBool, VARIANT_TRUE, VARIANT_ALPHABOOL), u"True");
    EXPECT_EQ(Shown<VARIANT_BOOL>(VarBstrFromBool, VARIANT_FALSE, VARIANT_ALPHABOOL), u"False");
    EXPECT_EQ(Shown<VARIANT_BOOL>(VarBstrFromBool, 1, VARIANT_LOCALBOOL), u"True");
    EXPECT_EQ(Shown<VARIANT_BOOL>(VarBstrFromBool, VARIANT_TRUE, VARIANT_NOUSEROVERRIDE), u"-1");
}

TEST(OleAutValueToText, EveryLocaleShowsTheSameForms) {
    // 1234.5 would reveal a locale's own decimal separator or digit grouping, so one value is
    // enough to compare the locales.
    for (LCID locale : {0x0000u, 0x0400u, 0x0409u, 0x0800u, 0x0407u}) {
        BSTR text = nullptr;
        ASSERT_EQ(VarBstrFromR8(1234.5, locale, 0, &text), S_OK);
        EXPECT_EQ(View(text), u"1234.5") << locale;
        SysFreeString(text);
    }
}
