/*
 * Checks the single-purpose conversion functions between LONG, double, CY and DECIMAL by calling
 * them directly, without a VARIANT. The cases fix the rounding of halves, the range limits, the
 * exact scale and digits of a decimal result, and the status for bad arguments. Decimals are built
 * with DecimalOf and compared as whole structures.
 */
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "ConversionCases.h"

using oleaut_test::DecimalOf;

namespace {

// Counts ten-thousandths, so Currency(-12345) is -1.2345.
CY Currency(std::int64_t units) {
    CY value;
    value.int64 = units;
    return value;
}

// Includes wReserved, unlike SameValue, so a conversion has to zero that field as well.
bool SameDecimal(const DECIMAL &a, const DECIMAL &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// The demonstration program's use: zero values to start a data set with.
TEST(OleAutNumericFunctions, ZeroCurrencyAndDecimal) {
    // The outputs start with nonzero content, so a conversion that left any field unwritten would
    // be noticed.
    CY currency = Currency(-1);
    ASSERT_EQ(VarCyFromI4(0, &currency), S_OK);
    EXPECT_EQ(currency.int64, 0);
    DECIMAL decimal = DecimalOf(true, 9, 9, 9);
    decimal.wReserved = 0xFFFF;
    ASSERT_EQ(VarDecFromI4(0, &decimal), S_OK);
    EXPECT_TRUE(SameDecimal(decimal, DECIMAL{}));
}

TEST(OleAutNumericFunctions, IntegersAndCurrency) {
    LONG number = 0;
    // Halves go to the even neighbour: 2.5 gives 2, and -2147483648.5 gives -2147483648, which
    // still fits. 2147483647.5 would become 2147483648, one past the LONG range.
    EXPECT_EQ(VarI4FromR8(2.5, &number), S_OK);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(VarI4FromR8(-2147483648.5, &number), S_OK);
    EXPECT_EQ(number, INT32_MIN);
    EXPECT_EQ(VarI4FromR8(2147483647.5, &number), DISP_E_OVERFLOW);

    CY currency;
    EXPECT_EQ(VarCyFromI4(-7, &currency), S_OK);
    EXPECT_EQ(currency.int64, -70000);
    // 0.00015 is 1.5 units, which rounds to 2.
    EXPECT_EQ(VarCyFromR8(0.00015, &currency), S_OK);
    EXPECT_EQ(currency.int64, 2);
    EXPECT_EQ(VarCyFromR8(1e16, &currency), DISP_E_OVERFLOW);
    double real = 0;
    EXPECT_EQ(VarR8FromCy(Currency(-12345), &real), S_OK);
    EXPECT_EQ(real, -1.2345);
}

TEST(OleAutNumericFunctions, Decimals) {
    DECIMAL decimal;
    // The magnitude 2147483648 does not fit a LONG, so negation has to happen in a wider or
    // unsigned type.
    ASSERT_EQ(VarDecFromI4(INT32_MIN, &decimal), S_OK);
    EXPECT_TRUE(SameDecimal(decimal, DecimalOf(true, 0, 0, 2147483648u)));
    ASSERT_EQ(VarDecFromR8(-0.125, &decimal), S_OK);
    EXPECT_TRUE(SameDecimal(decimal, DecimalOf(true, 3, 0, 125)));
    EXPECT_EQ(VarDecFromR8(1e30, &decimal), DISP_E_OVERFLOW);
    // Currency keeps its four decimals: 15 units become the digits 15 with scale 4, or 0.0015.
    ASSERT_EQ(VarDecFromCy(Currency(15), &decimal), S_OK);
    EXPECT_TRUE(SameDecimal(decimal, DecimalOf(false, 4, 0, 15)));

    double real = 0;
    DECIMAL third = DecimalOf(false, 28, 0x0AC544CA, 0x14B700CB05555555u);  // 0.333...3
    ASSERT_EQ(VarR8FromDec(&third, &real), S_OK);
    EXPECT_EQ(real, 1.0 / 3);
    CY currency;
    ASSERT_EQ(VarCyFromDec(&third, &currency), S_OK);
    EXPECT_EQ(currency.int64, 3333);
    // The largest valid scale is 28, so 30 must be refused before any arithmetic uses it.
    DECIMAL bad = DecimalOf(false, 30, 0, 1);
    EXPECT_EQ(VarR8FromDec(&bad, &real), E_INVALIDARG);
    EXPECT_EQ(VarCyFromDec(&bad, &currency), E_INVALIDARG);
}

TEST(OleAutNumericFunctions, NullPointersAreInvalidArguments) {
    DECIMAL decimal{};
    CY currency{};
    // Apart from the VarR8FromDec call, where both pointers are null, the sources are usable and
    // the null result pointer is what gets refused.
    EXPECT_EQ(VarI4FromR8(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarR8FromCy(currency, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarR8FromDec(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarCyFromI4(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarCyFromR8(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarCyFromDec(&decimal, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarDecFromI4(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarDecFromR8(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarDecFromCy(currency, nullptr), E_INVALIDARG);
}
