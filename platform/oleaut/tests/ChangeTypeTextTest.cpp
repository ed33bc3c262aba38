/*
 * Checks conversion between text and the other VARIANT types through VariantChangeType and
 * VariantChangeTypeEx. One table of text and value pairs drives both directions, so a row must
 * hold the exact text that its value is shown as, not merely a text that can be read. The
 * remaining tests cover what the table cannot: flags for Boolean words, failures, conversion in
 * place and sources held by reference.
 */
#include <cstdint>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "ConversionCases.h"
#include "OleAutTestSupport.h"
#include "TextTestSupport.h"

using namespace oleaut_test;
using namespace std::string_view_literals;

namespace {

struct TextRow {
    const char16_t *text;
    // The type tag of this value is also the target type when the text is read. Scaled types hold
    // raw integers: Cy(-12345678) counts ten-thousandths and so is -1234.5678, and Dec with scale
    // 28 and low part 1 is 1 divided by 10 to the 28th.
    VARIANT value;
};

// One row per numeric type: the text and the value it stands for, both ways.
const TextRow kRows[] = {
    {u"-128", I1(-128)},
    {u"255", UI1(255)},
    {u"-32768", I2(-32768)},
    {u"65535", UI2(65535)},
    {u"2147483647", I4(INT32_MAX)},
    {u"4294967295", UI4(UINT32_MAX)},
    {u"-9223372036854775808", I8(INT64_MIN)},
    {u"18446744073709551615", UI8(UINT64_MAX)},
    {u"-7", Int(-7)},
    {u"7", UInt(7)},
    {u"0.1", R4(0.1f)},
    {u"-1.5E+100", R8(-1.5e100)},
    {u"-1234.5678", Cy(-12345678)},
    {u"0.0000000000000000000000000001", Dec(false, 28, 0, 1)},
    {u"12/16/2026 2:30:00 PM", Date(46372 + 14.5 / 24)},
    {u"-1", Bool(VARIANT_TRUE)},
};

}  // namespace

TEST(OleAutChangeTypeText, EveryNumericTypeFromText) {
    for (const TextRow &row : kRows) {
        winapi::OwnedVariant text;
        text.Reset(StringVariant(row.text));
        // A plain VARIANT is enough here: the numeric results own no memory, unlike the source
        // string.
        VARIANT result = Empty();
        ASSERT_EQ(VariantChangeType(&result, &text, 0, row.value.vt), S_OK)
            << Narrow(row.text);
        EXPECT_TRUE(SameValue(result, row.value)) << Narrow(row.text);
    }
}

TEST(OleAutChangeTypeText, EveryNumericTypeToText) {
    for (const TextRow &row : kRows) {
        winapi::OwnedVariant result;
        ASSERT_EQ(VariantChangeType(&result, &row.value, 0, VT_BSTR), S_OK)
            << Narrow(row.text);
        ASSERT_EQ(result.vt, VT_BSTR);
        EXPECT_EQ(Narrow(View(result.bstrVal)), Narrow(row.text));
    }
}

// Without the word flags a VT_BOOL shows the number that it holds.
TEST(OleAutChangeTypeText, BooleanNumbersAsHeld) {
    for (auto [held, text] : {std::pair<VARIANT_BOOL, std::u16string_view>{VARIANT_TRUE, u"-1"},
                              {VARIANT_FALSE, u"0"},
                              {1, u"1"},
                              {255, u"255"},
                              {-32768, u"-32768"}}) {
        VARIANT value = Bool(held);
        winapi::OwnedVariant result;
        ASSERT_EQ(VariantChangeType(&result, &value, 0, VT_BSTR), S_OK);
        EXPECT_EQ(View(result.bstrVal), text) << held;
        winapi::OwnedVariant word;
        ASSERT_EQ(VariantChangeType(&word, &value, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
        // The word depends only on zero or not zero, so a held 1 or 255 is also "True", though the
        // number shown for it differs from -1.
        EXPECT_EQ(View(word.bstrVal), held != 0 ? u"True"sv : u"False"sv) << held;
    }
}

TEST(OleAutChangeTypeText, BooleanWordsWithTheFlags) {
    VARIANT value = Bool(VARIANT_TRUE);
    for (USHORT flags : {VARIANT_ALPHABOOL, VARIANT_LOCALBOOL,
                         static_cast<USHORT>(VARIANT_ALPHABOOL | VARIANT_NOUSEROVERRIDE)}) {
        winapi::OwnedVariant result;
        ASSERT_EQ(VariantChangeType(&result, &value, flags, VT_BSTR), S_OK);
        EXPECT_EQ(View(result.bstrVal), u"True"sv) << flags;
    }
    winapi::OwnedVariant result;
    // VARIANT_NOUSEROVERRIDE alone does not ask for words, so the number comes back.
    ASSERT_EQ(VariantChangeTypeEx(&result, &value, 0x0407, VARIANT_NOUSEROVERRIDE, VT_BSTR),
              S_OK);
    EXPECT_EQ(View(result.bstrVal), u"-1"sv);

    winapi::OwnedVariant word;
    word.Reset(StringVariant(u"false"));
    // Starting from another type and a nonzero value shows that the conversion wrote both the tag
    // and the value.
    VARIANT back = I4(5);
    ASSERT_EQ(VariantChangeType(&back, &word, 0, VT_BOOL), S_OK);
    EXPECT_TRUE(SameValue(back, Bool(VARIANT_FALSE)));
}

// A failed conversion leaves the destination as it was; one in place releases the string.
TEST(OleAutChangeTypeText, FailuresAndInPlace) {
    winapi::OwnedVariant destination;
    destination.Reset(I4(9));
    winapi::OwnedVariant text;
    // 40000 is a valid number but above 32767, the largest VT_I2, hence overflow and not a type
    // mismatch.
    text.Reset(StringVariant(u"40000"));
    EXPECT_EQ(VariantChangeType(&destination, &text, 0, VT_I2), DISP_E_OVERFLOW);
    EXPECT_TRUE(SameValue(destination, I4(9)));
    // The string is replaced inside the variant, so its owner still frees exactly one string.
    SysReAllocString(&text.bstrVal, u"forty");
    EXPECT_EQ(VariantChangeType(&destination, &text, 0, VT_R8), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&destination, &text, 0, VT_DATE),
              DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(SameValue(destination, I4(9)));

    VARIANT nullString = Typed(VT_BSTR);
    EXPECT_EQ(VariantChangeType(&destination, &nullString, 0, VT_I4), DISP_E_TYPEMISMATCH);

    // Parentheses mean a negative number and the comma groups thousands: -1234.5 times 10000 is
    // the stored -12345000.
    VARIANT inPlace = StringVariant(u" (1,234.5) ");
    ASSERT_EQ(VariantChangeType(&inPlace, &inPlace, 0, VT_CY), S_OK);
    EXPECT_TRUE(SameValue(inPlace, Cy(-12345000)));

    // Day 3000000 lies after 2958465, the last day of year 9999.
    VARIANT outside = Date(3e6);
    EXPECT_EQ(VariantChangeType(&destination, &outside, 0, VT_BSTR), DISP_E_OVERFLOW);
    EXPECT_TRUE(SameValue(destination, I4(9)));
}

TEST(OleAutChangeTypeText, ReferencedStringsAndValues) {
    // The variant only points at this string, so the test frees it itself after the conversion.
    // "&HFF" is hexadecimal for 255, the largest VT_UI1.
    BSTR text = SysAllocString(u"&HFF");
    VARIANT byString = Typed(VT_BYREF | VT_BSTR);
    byString.pbstrVal = &text;
    VARIANT result = Empty();
    ASSERT_EQ(VariantChangeType(&result, &byString, 0, VT_UI1), S_OK);
    EXPECT_TRUE(SameValue(result, UI1(255)));
    SysFreeString(text);

    double real = 0.25;
    VARIANT byReal = Typed(VT_BYREF | VT_R8);
    byReal.pdblVal = &real;
    winapi::OwnedVariant shown;
    ASSERT_EQ(VariantChangeType(&shown, &byReal, 0, VT_BSTR), S_OK);
    EXPECT_EQ(View(shown.bstrVal), u"0.25"sv);
}
