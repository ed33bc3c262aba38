/*
 * Checks the results, status codes and ownership rules of VariantChangeType and
 * VariantChangeTypeEx. Single conversions are table rows handed to ExpectConversions: a label, the
 * source, the target type, the expected status and the expected value, which is {} where a failure
 * is expected. What a row cannot show, such as changing a VARIANT in place, an untouched
 * destination after a failure, or deep copies, is tested by direct calls. The tests share nothing
 * but two constants; each builds its own values, and strings and arrays are released by an
 * OwnedVariant or by hand.
 */
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "ConversionCases.h"
#include "OleAutTestSupport.h"

using namespace oleaut_test;
using namespace std::string_view_literals;

namespace {

// NaN makes every ordered comparison false, so a range check that only looks for "too small" or
// "too large" would let it through. The tables therefore expect DISP_E_OVERFLOW for it with
// integer, date, currency and decimal targets.
constexpr double kNaN = NAN;
// Used with both signs; it lies beyond the range of each target it is tried with.
constexpr double kInfinity = INFINITY;

}  // namespace

// The engine's use: a VT_EMPTY VARIANT changed in place to the type it is about to read.
TEST(OleAutChangeType, EmptyBecomesZeroOfEveryNumericType) {
    const VARTYPE types[] = {VT_I1,  VT_UI1,  VT_I2, VT_UI2, VT_I4,   VT_UI4,  VT_I8, VT_UI8,
                             VT_INT, VT_UINT, VT_R4, VT_R8,  VT_BOOL, VT_DATE, VT_CY, VT_DECIMAL};
    for (VARTYPE type : types) {
        VARIANT value;
        value.vt = VT_EMPTY;
        // Fills everything but vt with garbage, so that a conversion that changes only the type
        // word leaves a visible wrong value. For VT_DECIMAL the reserved words matter as well:
        // they overlay its scale, sign and upper 32 bits.
        value.wReserved1 = value.wReserved2 = value.wReserved3 = 0xEEEE;
        value.pvRecord = reinterpret_cast<void *>(~std::uintptr_t{0});
        value.pRecInfo = reinterpret_cast<IRecordInfo *>(~std::uintptr_t{0});
        // Source and destination are the same VARIANT, so the result has to be complete before the
        // destination is overwritten. The assertion ends the whole test at the first type that
        // fails.
        ASSERT_EQ(VariantChangeType(&value, &value, 0, type), S_OK) << type;
        // The expected value is Empty() with another type word, so the comparison relies on
        // Empty() providing zeroed contents.
        VARIANT zero = Empty();
        zero.vt = type;
        EXPECT_TRUE(SameValue(value, zero)) << type;
    }
}

// Runs one VARIANT through three conversions in turn, each starting from VT_EMPTY.
TEST(OleAutChangeType, EmptyBecomesEmptyStringNullOrEmpty) {
    VARIANT value = Empty();
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_BSTR), S_OK);
    EXPECT_EQ(value.vt, VT_BSTR);
    // SysStringLen gives 0 for a null BSTR too, so the length alone could not tell an allocated
    // empty string from a missing one.
    ASSERT_NE(value.bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(value.bstrVal), 0u);
    // Frees the string and sets the type back to VT_EMPTY, which the next conversion starts from.
    VariantClear(&value);

    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_NULL), S_OK);
    EXPECT_EQ(value.vt, VT_NULL);
    // VT_NULL owns nothing, so overwriting the type is enough here; converting VT_NULL to VT_EMPTY
    // would be refused. The call that follows has equal types and takes the copying path.
    value.vt = VT_EMPTY;
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_EMPTY), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(OleAutChangeType, NullErrorsObjectsAndArraysAreTypeMismatch) {
    VARIANT null = Typed(VT_NULL);
    // The targets reach different refusals in Convert: the numeric ones fail in ReadNumber,
    // VT_BSTR falls through to the last return, and VT_EMPTY is turned down by MayBecomeEmpty.
    // VT_NULL is not listed because equal types are a copy and succeed.
    const VARTYPE targets[] = {VT_I2, VT_I4,      VT_R8,   VT_BOOL, VT_DATE,
                               VT_CY, VT_DECIMAL, VT_BSTR, VT_EMPTY};
    for (VARTYPE target : targets) {
        winapi::OwnedVariant result;
        // Gives the destination a known value, so the comparison below proves that the failed call
        // neither cleared nor replaced it.
        result.Reset(I4(9));
        EXPECT_EQ(VariantChangeType(&result, &null, 0, target), DISP_E_TYPEMISMATCH);
        EXPECT_TRUE(SameValue(result, I4(9))) << target;
    }
    // This one destination serves all the remaining refusals; the check of its type at the end
    // covers them together.
    VARIANT result = Empty();
    VARIANT number = I4(1);
    VARIANT error = Typed(VT_ERROR);
    EXPECT_EQ(VariantChangeType(&result, &error, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&result, &error, 0, VT_EMPTY), DISP_E_TYPEMISMATCH);
    VARIANT dispatch = Typed(VT_DISPATCH);
    EXPECT_EQ(VariantChangeType(&result, &dispatch, 0, VT_I4), DISP_E_TYPEMISMATCH);
    VARIANT array = ArrayVariant(VT_I4, 1);
    EXPECT_EQ(VariantChangeType(&result, &array, 0, VT_I4), DISP_E_TYPEMISMATCH);
    // An array type is a valid type word for a VARIANT, so it passes the check for
    // DISP_E_BADVARTYPE and is refused as a mismatch in Convert, which does not build arrays from
    // single values.
    EXPECT_EQ(VariantChangeType(&result, &number, 0, VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH);
    // The raw VARIANT still owns its array after the refused conversion, so it is released by
    // hand.
    VariantClear(&array);
    EXPECT_EQ(result.vt, VT_EMPTY);
}

// Every number becomes VT_NULL; the value is gone.
TEST(OleAutChangeType, NumbersBecomeNull) {
    // Each number is a copy, so it can be changed in place below. NaN and the largest VT_UI8 are
    // included because Convert sets VT_NULL before it reads the number, so no range check can
    // fail.
    for (VARIANT number :
         {I1(-1), UI1(7), I2(3), I4(-5), UInt(9), I8(1), UI8(UINT64_MAX), R4(0.5f), R8(kNaN),
          Bool(VARIANT_TRUE), Date(46387.5), Cy(-5000), Dec(true, 2, 0, 150)}) {
        VARIANT result = I4(9);
        EXPECT_EQ(VariantChangeType(&result, &number, 0, VT_NULL), S_OK) << number.vt;
        EXPECT_EQ(result.vt, VT_NULL) << number.vt;
        ASSERT_EQ(VariantChangeType(&number, &number, 0, VT_NULL), S_OK) << number.vt;
        EXPECT_EQ(number.vt, VT_NULL);
    }
}

// A tie goes to the even neighbour and anything past the tie to the nearest integer: 2.5 becomes
// 2, 3.5 becomes 4, 2.5000001 becomes 3. The range applies to the rounded value, so 32767.5 rounds
// to 32768 and overflows VT_I2, while -32768.5 rounds to -32768 and fits. In the same way -0.5 is
// 0 as VT_UI1, but -0.6 is -1 and overflows.
TEST(OleAutChangeType, RealsRoundHalfToEvenWithinRange) {
    // The 64-bit rows sit where doubles are coarse. INT64_MAX has no exact double and rounds to
    // 2^63, so comparing against the converted limit with "not greater" would wrongly admit 2^63.
    // Below 2^64 doubles are 2048 apart, which makes 2^64 - 2048 the largest one that fits VT_UI8.
    ExpectConversions({
        {"2.5 to I2", R8(2.5), VT_I2, S_OK, I2(2)},
        {"3.5 to I2", R8(3.5), VT_I2, S_OK, I2(4)},
        {"-2.5 to I2", R8(-2.5), VT_I2, S_OK, I2(-2)},
        {"-3.5 to I4", R8(-3.5), VT_I4, S_OK, I4(-4)},
        {"0.5 to I4", R8(0.5), VT_I4, S_OK, I4(0)},
        {"1.5 to I4", R8(1.5), VT_I4, S_OK, I4(2)},
        {"2.5000001 to I4", R8(2.5000001), VT_I4, S_OK, I4(3)},
        {"-0.49 to I4", R8(-0.49), VT_I4, S_OK, I4(0)},
        {"32767.4 to I2", R8(32767.4), VT_I2, S_OK, I2(32767)},
        {"32767.5 to I2", R8(32767.5), VT_I2, DISP_E_OVERFLOW, {}},
        {"-32768.5 to I2", R8(-32768.5), VT_I2, S_OK, I2(-32768)},
        {"-32768.6 to I2", R8(-32768.6), VT_I2, DISP_E_OVERFLOW, {}},
        {"127.5 to I1", R8(127.5), VT_I1, DISP_E_OVERFLOW, {}},
        {"-128.5 to I1", R8(-128.5), VT_I1, S_OK, I1(-128)},
        {"254.5 to UI1", R8(254.5), VT_UI1, S_OK, UI1(254)},
        {"255.5 to UI1", R8(255.5), VT_UI1, DISP_E_OVERFLOW, {}},
        {"-0.5 to UI1", R8(-0.5), VT_UI1, S_OK, UI1(0)},
        {"-0.6 to UI1", R8(-0.6), VT_UI1, DISP_E_OVERFLOW, {}},
        {"65535.4 to UI2", R8(65535.4), VT_UI2, S_OK, UI2(65535)},
        {"2147483647.49 to I4", R8(2147483647.49), VT_I4, S_OK, I4(2147483647)},
        {"2147483647.5 to I4", R8(2147483647.5), VT_I4, DISP_E_OVERFLOW, {}},
        {"-2147483648.5 to INT", R8(-2147483648.5), VT_INT, S_OK, Int(INT32_MIN)},
        {"4294967294.5 to UINT", R8(4294967294.5), VT_UINT, S_OK, UInt(4294967294u)},
        {"4294967295.5 to UI4", R8(4294967295.5), VT_UI4, DISP_E_OVERFLOW, {}},
        {"2^63 to I8", R8(0x1p63), VT_I8, DISP_E_OVERFLOW, {}},
        {"-2^63 to I8", R8(-0x1p63), VT_I8, S_OK, I8(INT64_MIN)},
        {"2^64 to UI8", R8(0x1p64), VT_UI8, DISP_E_OVERFLOW, {}},
        {"2^64 - 2048 to UI8", R8(0x1p64 - 2048), VT_UI8, S_OK, UI8(0xFFFFFFFFFFFFF800u)},
        {"NaN to I4", R8(kNaN), VT_I4, DISP_E_OVERFLOW, {}},
        {"infinity to I8", R8(kInfinity), VT_I8, DISP_E_OVERFLOW, {}},
        {"R4 2.5 to I2", R4(2.5f), VT_I2, S_OK, I2(2)},
        {"DATE 3.5 to I4", Date(3.5), VT_I4, S_OK, I4(4)},
    });
}

// Between integers of different sizes the value counts and not the bits: VT_I4 -1 overflows
// VT_UI1, although VT_I1 -1 becomes 255 there.
TEST(OleAutChangeType, IntegersMustFitTheTarget) {
    // Rows come in pairs on either side of a limit, such as 127 and 128 or -128 and -129 for
    // VT_I1. Integers to reals may lose precision but do not fail: the largest VT_UI8 has no exact
    // double and becomes 2^64.
    ExpectConversions({
        {"I4 127 to I1", I4(127), VT_I1, S_OK, I1(127)},
        {"I4 128 to I1", I4(128), VT_I1, DISP_E_OVERFLOW, {}},
        {"I4 -128 to I1", I4(-128), VT_I1, S_OK, I1(-128)},
        {"I4 -129 to I1", I4(-129), VT_I1, DISP_E_OVERFLOW, {}},
        {"I1 -1 to I4", I1(-1), VT_I4, S_OK, I4(-1)},
        {"I4 -1 to UI1", I4(-1), VT_UI1, DISP_E_OVERFLOW, {}},
        {"I4 255 to UI1", I4(255), VT_UI1, S_OK, UI1(255)},
        {"I2 256 to UI1", I2(256), VT_UI1, DISP_E_OVERFLOW, {}},
        {"I4 65536 to UI2", I4(65536), VT_UI2, DISP_E_OVERFLOW, {}},
        {"UI2 65535 to I4", UI2(65535), VT_I4, S_OK, I4(65535)},
        {"I8 2^31 to I4", I8(2147483648), VT_I4, DISP_E_OVERFLOW, {}},
        {"I8 -2^31 to I4", I8(-2147483648LL), VT_I4, S_OK, I4(INT32_MIN)},
        {"UI4 max to I8", UI4(UINT32_MAX), VT_I8, S_OK, I8(UINT32_MAX)},
        {"INT -1 to UI8", Int(-1), VT_UI8, DISP_E_OVERFLOW, {}},
        {"I8 -1 to UINT", I8(-1), VT_UINT, DISP_E_OVERFLOW, {}},
        {"UI8 2^32 to UINT", UI8(1ull << 32), VT_UINT, DISP_E_OVERFLOW, {}},
        {"UI8 max to R8", UI8(UINT64_MAX), VT_R8, S_OK, R8(0x1p64)},
        {"I8 max to R4", I8(INT64_MAX), VT_R4, S_OK, R4(0x1p63f)},
        {"I4 -7 to R8", I4(-7), VT_R8, S_OK, R8(-7)},
    });
}

// Signed and unsigned integers of one size take each other's bits, without a range check.
TEST(OleAutChangeType, IntegersOfOneSizeTakeEachOthersBits) {
    // SharesBits sends these rows past ReadNumber and WriteNumber: ConvertNumber copies the
    // VARIANT and changes only vt. The byte 0xFF is -1 as VT_I1 and 255 as VT_UI1. VT_INT and
    // VT_UINT count as 32 bits wide, so they pair with VT_I4 and VT_UI4 as well as with each
    // other.
    ExpectConversions({
        {"I1 -1 to UI1", I1(-1), VT_UI1, S_OK, UI1(255)},
        {"UI1 255 to I1", UI1(255), VT_I1, S_OK, I1(-1)},
        {"UI1 128 to I1", UI1(128), VT_I1, S_OK, I1(-128)},
        {"I2 -32768 to UI2", I2(-32768), VT_UI2, S_OK, UI2(32768)},
        {"UI2 65535 to I2", UI2(65535), VT_I2, S_OK, I2(-1)},
        {"UINT max to I4", UInt(UINT32_MAX), VT_I4, S_OK, I4(-1)},
        {"UI4 max to INT", UI4(UINT32_MAX), VT_INT, S_OK, Int(-1)},
        {"UI4 max to UINT", UI4(UINT32_MAX), VT_UINT, S_OK, UInt(UINT32_MAX)},
        {"INT -1 to UINT", Int(-1), VT_UINT, S_OK, UInt(UINT32_MAX)},
        {"I4 -2 to UI4", I4(-2), VT_UI4, S_OK, UI4(UINT32_MAX - 1)},
        {"INT min to I4", Int(INT32_MIN), VT_I4, S_OK, I4(INT32_MIN)},
        {"UI8 max to I8", UI8(UINT64_MAX), VT_I8, S_OK, I8(-1)},
        {"I8 min to UI8", I8(INT64_MIN), VT_UI8, S_OK, UI8(1ull << 63)},
        {"I8 max to UI8", I8(INT64_MAX), VT_UI8, S_OK, UI8(INT64_MAX)},
    });
}

// Towards VT_BOOL any nonzero value is true, and no rounding comes first: 0.1 and 1e-28 would
// round to 0 but are true. Negative zero equals zero and is false, and so is a decimal zero of any
// scale tried here.
TEST(OleAutChangeType, Booleans) {
    // From VT_BOOL the 16 bits are cut or sign-extended without a range check. For the 8-bit
    // targets the low byte decides: 256 is 0x0100 and gives 0, 32767 is 0x7FFF and gives -1, 128
    // is 0x0080 and gives -128. A plain VT_I2 256 overflows VT_UI1 instead. For the wider unsigned
    // targets, true (-1) sets all the bits.
    ExpectConversions({
        {"I4 0", I4(0), VT_BOOL, S_OK, Bool(VARIANT_FALSE)},
        {"I4 5", I4(5), VT_BOOL, S_OK, Bool(VARIANT_TRUE)},
        {"UI8 2^40", UI8(1ull << 40), VT_BOOL, S_OK, Bool(VARIANT_TRUE)},
        {"R8 0.1", R8(0.1), VT_BOOL, S_OK, Bool(VARIANT_TRUE)},
        {"R8 -0.0", R8(-0.0), VT_BOOL, S_OK, Bool(VARIANT_FALSE)},
        {"CY 0.0001", Cy(1), VT_BOOL, S_OK, Bool(VARIANT_TRUE)},
        {"DEC 0.00000", Dec(false, 5, 0, 0), VT_BOOL, S_OK, Bool(VARIANT_FALSE)},
        {"DEC 1e-28", Dec(false, 28, 0, 1), VT_BOOL, S_OK, Bool(VARIANT_TRUE)},
        {"true to I2", Bool(VARIANT_TRUE), VT_I2, S_OK, I2(-1)},
        {"true to UI1", Bool(VARIANT_TRUE), VT_UI1, S_OK, UI1(255)},
        {"true to UI2", Bool(VARIANT_TRUE), VT_UI2, S_OK, UI2(65535)},
        {"true to UI4", Bool(VARIANT_TRUE), VT_UI4, S_OK, UI4(UINT32_MAX)},
        {"true to UI8", Bool(VARIANT_TRUE), VT_UI8, S_OK, UI8(UINT64_MAX)},
        {"false to UI1", Bool(VARIANT_FALSE), VT_UI1, S_OK, UI1(0)},
        {"true to I1", Bool(VARIANT_TRUE), VT_I1, S_OK, I1(-1)},
        {"256 to I1", Bool(256), VT_I1, S_OK, I1(0)},
        {"255 to I1", Bool(255), VT_I1, S_OK, I1(-1)},
        {"32767 to I1", Bool(32767), VT_I1, S_OK, I1(-1)},
        {"-32768 to I1", Bool(-32768), VT_I1, S_OK, I1(0)},
        {"127 to I1", Bool(127), VT_I1, S_OK, I1(127)},
        {"128 to I1", Bool(128), VT_I1, S_OK, I1(-128)},
        {"256 to UI1", Bool(256), VT_UI1, S_OK, UI1(0)},
        {"32767 to I4", Bool(32767), VT_I4, S_OK, I4(32767)},
        {"true to R8", Bool(VARIANT_TRUE), VT_R8, S_OK, R8(-1)},
        {"true to DATE", Bool(VARIANT_TRUE), VT_DATE, S_OK, Date(-1)},
        {"true to CY", Bool(VARIANT_TRUE), VT_CY, S_OK, Cy(-10000)},
        {"true to DEC", Bool(VARIANT_TRUE), VT_DECIMAL, S_OK, Dec(true, 0, 0, 1)},
    });
}

// The limits match IsValidDate, whose bounds are open and lie one day outside the first and last
// day. So 2958465.9999 is still within the last day and 2958466 is not, and -657434.9999 belongs
// to the first day while -657435 does not.
TEST(OleAutChangeType, DatesAreDaysAsDoublesWithinTheirRange) {
    // The number of days passes unchanged between VT_R8 and VT_DATE. Scaled sources are divided
    // first: currency 15000 is 15000 / 10000 = 1.5 days.
    ExpectConversions({
        {"R8 to DATE", R8(45351.75), VT_DATE, S_OK, Date(45351.75)},
        {"DATE to R8", Date(-1.25), VT_R8, S_OK, R8(-1.25)},
        {"last moment", R8(2958465.9999), VT_DATE, S_OK, Date(2958465.9999)},
        {"after 9999", R8(2958466), VT_DATE, DISP_E_OVERFLOW, {}},
        {"first day's end", R8(-657434.9999), VT_DATE, S_OK, Date(-657434.9999)},
        {"before 100", R8(-657435), VT_DATE, DISP_E_OVERFLOW, {}},
        {"NaN", R8(kNaN), VT_DATE, DISP_E_OVERFLOW, {}},
        {"I4 day", I4(2958465), VT_DATE, S_OK, Date(2958465)},
        {"I4 too far", I4(3000000), VT_DATE, DISP_E_OVERFLOW, {}},
        {"CY 1.5", Cy(15000), VT_DATE, S_OK, Date(1.5)},
        {"DEC -1.25", Dec(true, 2, 0, 125), VT_DATE, S_OK, Date(-1.25)},
    });
}

// Whether a value fits is decided after rounding to single precision: 3.4028235e38 is slightly
// above FLT_MAX as a double, yet its nearest float is FLT_MAX, so it is accepted. A direct
// comparison with FLT_MAX would refuse it.
TEST(OleAutChangeType, SingleRange) {
    // Widening keeps the float's exact value, so the expected VT_R8 is the double of 0.1f and not
    // 0.1.
    ExpectConversions({
        {"FLT_MAX", R8(FLT_MAX), VT_R4, S_OK, R4(FLT_MAX)},
        {"rounds down to FLT_MAX", R8(3.4028235e38), VT_R4, S_OK, R4(FLT_MAX)},
        {"1e39", R8(1e39), VT_R4, DISP_E_OVERFLOW, {}},
        {"-1e39", R8(-1e39), VT_R4, DISP_E_OVERFLOW, {}},
        {"0.1", R8(0.1), VT_R4, S_OK, R4(0.1f)},
        {"R4 to R8", R4(0.1f), VT_R8, S_OK, R8(static_cast<double>(0.1f))},
        {"DEC 0.1", Dec(false, 1, 0, 1), VT_R4, S_OK, R4(0.1f)},
        {"CY 0.1", Cy(1000), VT_R4, S_OK, R4(0.1f)},
    });
}

// A VT_CY is a 64-bit count of ten-thousandths, so 1 is stored as 10000. The largest whole amount
// is therefore 922337203685477; one more would need 9223372036854780000 units, which is above
// INT64_MAX.
TEST(OleAutChangeType, CurrencyScalesAndRoundsToFourDecimals) {
    // Rounding happens on the scaled value: 0.00005 is 0.5 units and gives 0, 0.00015 is 1.5 and
    // gives 2, -0.00025 is -2.5 and gives -2. None of these fractions is exact in binary, yet the
    // expected results are those of the exact decimal ties. The smallest amount to VT_I8 takes the
    // special path for negative currency: the quotient -922337203685477 minus one is
    // -922337203685478.
    ExpectConversions({
        {"I4 1", I4(1), VT_CY, S_OK, Cy(10000)},
        {"largest whole", I8(922337203685477), VT_CY, S_OK, Cy(9223372036854770000)},
        {"too large", I8(922337203685478), VT_CY, DISP_E_OVERFLOW, {}},
        {"too small", I8(-922337203685478), VT_CY, DISP_E_OVERFLOW, {}},
        {"UI8 max", UI8(UINT64_MAX), VT_CY, DISP_E_OVERFLOW, {}},
        {"R8 1.23456", R8(1.23456), VT_CY, S_OK, Cy(12346)},
        {"R8 0.00005", R8(0.00005), VT_CY, S_OK, Cy(0)},
        {"R8 0.00015", R8(0.00015), VT_CY, S_OK, Cy(2)},
        {"R8 -0.00025", R8(-0.00025), VT_CY, S_OK, Cy(-2)},
        {"R8 0.00035", R8(0.00035), VT_CY, S_OK, Cy(4)},
        {"R8 near max", R8(922337203685477.5), VT_CY, S_OK, Cy(9223372036854775000)},
        {"R8 near min", R8(-922337203685477.5), VT_CY, S_OK, Cy(-9223372036854775000)},
        {"R8 too large", R8(922337203685478.0), VT_CY, DISP_E_OVERFLOW, {}},
        {"R8 1e300", R8(1e300), VT_CY, DISP_E_OVERFLOW, {}},
        {"R8 NaN", R8(kNaN), VT_CY, DISP_E_OVERFLOW, {}},
        {"R4 0.1", R4(0.1f), VT_CY, S_OK, Cy(1000)},
        {"to I4 2.5", Cy(25000), VT_I4, S_OK, I4(2)},
        {"to I4 3.5", Cy(35000), VT_I4, S_OK, I4(4)},
        {"to I4 -2.5", Cy(-25000), VT_I4, S_OK, I4(-2)},
        {"to I4 2.5001", Cy(25001), VT_I4, S_OK, I4(3)},
        {"to I4 1.4999", Cy(14999), VT_I4, S_OK, I4(1)},
        {"to I2 32768", Cy(327680000), VT_I2, DISP_E_OVERFLOW, {}},
        {"to I2 -32768.4", Cy(-327684000), VT_I2, S_OK, I2(-32768)},
        {"to UI1 255.5", Cy(2555000), VT_UI1, DISP_E_OVERFLOW, {}},
        {"to R8", Cy(12345678), VT_R8, S_OK, R8(1234.5678)},
        {"min to R8", Cy(INT64_MIN), VT_R8, S_OK, R8(-922337203685477.5808)},
        {"min to I8", Cy(INT64_MIN), VT_I8, S_OK, I8(-922337203685478)},
        {"to DEC", Cy(-12345), VT_DECIMAL, S_OK, Dec(true, 4, 0, 12345)},
        {"min to DEC", Cy(INT64_MIN), VT_DECIMAL, S_OK, Dec(true, 4, 0, 0x8000000000000000u)},
    });
}

// A negative amount loses its fraction and then one more, as the published conversion does;
// from 0 up the amount rounds half to even. Only VT_I8 has the quirk.
TEST(OleAutChangeType, CurrencyToI8RoundsNegativeAmountsDown) {
    // Integer division truncates toward zero before the one is subtracted: -1280000 / 10000 is
    // -128 and gives -129, -5000 / 10000 is 0 and gives -1, -29999 / 10000 is -2 and gives -3. The
    // last two rows show that other integer targets take the ordinary rounding, where -128.0000
    // stays -128 and -0.5 is a tie that goes to 0.
    ExpectConversions({
        {"-128.0000", Cy(-1280000), VT_I8, S_OK, I8(-129)},
        {"-0.5", Cy(-5000), VT_I8, S_OK, I8(-1)},
        {"-0.0001", Cy(-1), VT_I8, S_OK, I8(-1)},
        {"-1.5", Cy(-15000), VT_I8, S_OK, I8(-2)},
        {"-2.9999", Cy(-29999), VT_I8, S_OK, I8(-3)},
        {"0", Cy(0), VT_I8, S_OK, I8(0)},
        {"0.5", Cy(5000), VT_I8, S_OK, I8(0)},
        {"1.5", Cy(15000), VT_I8, S_OK, I8(2)},
        {"128.0000", Cy(1280000), VT_I8, S_OK, I8(128)},
        {"max", Cy(INT64_MAX), VT_I8, S_OK, I8(922337203685478)},
        {"-128.0000 to I4", Cy(-1280000), VT_I4, S_OK, I4(-128)},
        {"-0.5 to I2", Cy(-5000), VT_I2, S_OK, I2(0)},
    });
}

// The arguments of Dec are the negative flag, the scale, the upper 32 bits and the lower 64 bits
// of the magnitude. A real is converted by its short decimal digits and not by its exact binary
// value: 0.1 becomes 1 at scale 1, also from single precision, where widening first would bring in
// stray digits.
TEST(OleAutChangeType, DecimalsFromIntegersAndReals) {
    // For 1.2345678901234568e20 the expected integer is 123456789012345680000, the written digits
    // padded with zeros, although the double itself is a multiple of 16384 and differs. The
    // magnitude has 96 bits, so 2^96 overflows. Scale stops at 28: 1.5e-28 and 2.5e-28 both round
    // to 2 units there, and 1e-30 becomes 0 but keeps scale 28.
    ExpectConversions({
        {"I4 -5", I4(-5), VT_DECIMAL, S_OK, Dec(true, 0, 0, 5)},
        {"UI8 max", UI8(UINT64_MAX), VT_DECIMAL, S_OK, Dec(false, 0, 0, UINT64_MAX)},
        {"R8 0.1", R8(0.1), VT_DECIMAL, S_OK, Dec(false, 1, 0, 1)},
        {"R8 1234.5678", R8(1234.5678), VT_DECIMAL, S_OK, Dec(false, 4, 0, 12345678)},
        {"R8 -0.5", R8(-0.5), VT_DECIMAL, S_OK, Dec(true, 1, 0, 5)},
        {"R8 1e28", R8(1e28), VT_DECIMAL, S_OK, Dec(false, 0, 0x204FCE5E, 0x3E25026110000000u)},
        {"R8 1.2345678901234568e20", R8(1.2345678901234568e20), VT_DECIMAL, S_OK,
         Dec(false, 0, 0x6, 0xB14E9F812F367080u)},
        {"R8 just below 2^96", R8(std::nextafter(0x1p96, 0.0)), VT_DECIMAL, S_OK,
         Dec(false, 0, 0xFFFFFFFF, 0xFFFFF917FD82A000u)},
        {"R8 2^96", R8(0x1p96), VT_DECIMAL, DISP_E_OVERFLOW, {}},
        {"R8 1e-30", R8(1e-30), VT_DECIMAL, S_OK, Dec(false, 28, 0, 0)},
        {"R8 1.5e-28", R8(1.5e-28), VT_DECIMAL, S_OK, Dec(false, 28, 0, 2)},
        {"R8 2.5e-28", R8(2.5e-28), VT_DECIMAL, S_OK, Dec(false, 28, 0, 2)},
        {"R8 NaN", R8(kNaN), VT_DECIMAL, DISP_E_OVERFLOW, {}},
        {"R8 -infinity", R8(-kInfinity), VT_DECIMAL, DISP_E_OVERFLOW, {}},
        {"R4 0.1", R4(0.1f), VT_DECIMAL, S_OK, Dec(false, 1, 0, 1)},
        {"DATE 1.5", Date(1.5), VT_DECIMAL, S_OK, Dec(false, 1, 0, 15)},
    });
}

// The ties are judged on the exact decimal: 2.5 goes to 2, but 2.50000001 is past the tie and goes
// to 3. For currency, 0.00015 is 1.5 units and gives 2, while 0.000250001 is 2.50001 units and
// gives 3.
TEST(OleAutChangeType, DecimalsToOtherTypes) {
    // A magnitude of 2^63 at scale 4 is the smallest VT_CY when negative, but one unit too many
    // when positive. The last row has equal types, so it is a plain copy that keeps the scale and
    // does not go through ReadNumber.
    ExpectConversions({
        {"2.5 to I4", Dec(false, 1, 0, 25), VT_I4, S_OK, I4(2)},
        {"3.5 to I4", Dec(false, 1, 0, 35), VT_I4, S_OK, I4(4)},
        {"-2.5 to I4", Dec(true, 1, 0, 25), VT_I4, S_OK, I4(-2)},
        {"2.50000001 to I4", Dec(false, 8, 0, 250000001), VT_I4, S_OK, I4(3)},
        {"2^64 - 1 to UI8", Dec(false, 0, 0, UINT64_MAX), VT_UI8, S_OK, UI8(UINT64_MAX)},
        {"2^64 to UI8", Dec(false, 0, 1, 0), VT_UI8, DISP_E_OVERFLOW, {}},
        {"max to I8", Dec(false, 0, UINT32_MAX, UINT64_MAX), VT_I8, DISP_E_OVERFLOW, {}},
        {"0.00005 to CY", Dec(false, 5, 0, 5), VT_CY, S_OK, Cy(0)},
        {"0.00015 to CY", Dec(false, 5, 0, 15), VT_CY, S_OK, Cy(2)},
        {"0.000250001 to CY", Dec(false, 9, 0, 250001), VT_CY, S_OK, Cy(3)},
        {"CY min", Dec(true, 4, 0, 0x8000000000000000u), VT_CY, S_OK, Cy(INT64_MIN)},
        {"minus CY min", Dec(false, 4, 0, 0x8000000000000000u), VT_CY, DISP_E_OVERFLOW, {}},
        {"0.1 to R8", Dec(false, 1, 0, 1), VT_R8, S_OK, R8(0.1)},
        {"max at scale 28 to R8", Dec(false, 28, UINT32_MAX, UINT64_MAX), VT_R8, S_OK,
         R8(7.9228162514264337593543950335)},
        {"1e28 to R8", Dec(false, 0, 0x204FCE5E, 0x3E25026110000000u), VT_R8, S_OK, R8(1e28)},
        {"-1.5 to BOOL", Dec(true, 1, 0, 15), VT_BOOL, S_OK, Bool(VARIANT_TRUE)},
        {"to DEC copies", Dec(true, 3, 7, 9), VT_DECIMAL, S_OK, Dec(true, 3, 7, 9)},
    });
}

// A DECIMAL allows scales of 0 to 28 and a sign byte of 0 or 0x80; 29 and 1 break these rules.
// Both targets are expected to give the same status, as ReadNumber looks at the source before the
// target type matters.
TEST(OleAutChangeType, MalformedDecimalsAreInvalidArguments) {
    VARIANT scale29 = Dec(false, 29, 0, 1);
    VARIANT oddSign = Dec(false, 0, 0, 1);
    oddSign.decVal.sign = 1;
    for (VARIANT *source : {&scale29, &oddSign}) {
        VARIANT result = Empty();
        EXPECT_EQ(VariantChangeType(&result, source, 0, VT_R8), E_INVALIDARG);
        EXPECT_EQ(VariantChangeType(&result, source, 0, VT_I4), E_INVALIDARG);
    }
}

// Equal types go through VariantCopy, which must duplicate what the source owns.
TEST(OleAutChangeType, SameTypeCopiesDeep) {
    winapi::OwnedVariant text;
    text.Reset(StringVariant(u"copy me"));
    winapi::OwnedVariant copy;
    ASSERT_EQ(VariantChangeType(&copy, &text, 0, VT_BSTR), S_OK);
    // If both VARIANTs held the same pointer, their owners would release it twice, so a different
    // address matters as much as equal text.
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(View(copy.bstrVal), u"copy me"sv);

    winapi::OwnedVariant array;
    array.Reset(ArrayVariant(VT_BSTR, 1));
    PutString(array.parray, 0, u"element");
    // The destination still holds the string from above; the call has to release it before it
    // takes over the copied array.
    ASSERT_EQ(VariantChangeType(&copy, &array, 0, VT_ARRAY | VT_BSTR), S_OK);
    EXPECT_NE(copy.parray, array.parray);

    VARIANT value = I4(-3);
    // Convert copies into a separate result before the destination is cleared, so even a VARIANT
    // copied onto itself keeps its value.
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);
    EXPECT_TRUE(SameValue(value, I4(-3)));
}

// With one VARIANT as source and destination, the old contents may be released only after the new
// value exists.
TEST(OleAutChangeType, InPlaceReplacesTheValue) {
    VARIANT value = R8(2.5);
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);
    EXPECT_TRUE(SameValue(value, I4(2)));

    winapi::OwnedVariant text;
    text.Reset(StringVariant(u"released"));
    // The source view owns nothing; the string is freed when VariantChangeTypeEx clears the
    // destination, which here is the same VARIANT.
    ASSERT_EQ(VariantChangeType(&text, &text, 0, VT_EMPTY), S_OK);
    EXPECT_EQ(text.vt, VT_EMPTY);

    VARIANT number = I8(5);
    ASSERT_EQ(VariantChangeType(&number, &number, 0, VT_EMPTY), S_OK);
    EXPECT_EQ(number.vt, VT_EMPTY);
}

TEST(OleAutChangeType, FailureLeavesTheDestination) {
    winapi::OwnedVariant destination;
    destination.Reset(StringVariant(u"untouched"));
    // 1e10 is above the largest VT_I4, so Convert fails before the destination is cleared and the
    // string has to survive.
    VARIANT big = R8(1e10);
    EXPECT_EQ(VariantChangeType(&destination, &big, 0, VT_I4), DISP_E_OVERFLOW);
    EXPECT_EQ(View(destination.bstrVal), u"untouched"sv);

    // Here the conversion itself succeeds, and the failure comes from clearing the destination:
    // SafeArrayDestroy refuses a locked array. The destination must keep its array and type.
    VARIANT locked = ArrayVariant(VT_I4, 1);
    SafeArrayLock(locked.parray);
    VARIANT small = R8(1);
    EXPECT_EQ(VariantChangeType(&locked, &small, 0, VT_I4), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(locked.vt, VT_ARRAY | VT_I4);
    // The lock has to go first; otherwise VariantClear would fail in the same way and the array
    // would leak.
    SafeArrayUnlock(locked.parray);
    VariantClear(&locked);
}

// The value behind the reference is converted, and the variable it points to stays as it was.
TEST(OleAutChangeType, ReferencesAreReadNotChanged) {
    LONG number = 7;
    double real = 2.5;
    BSTR text = SysAllocString(u"referenced");
    VARIANT inner = R8(41.5);
    DECIMAL decimal = DecimalOf(true, 1, 0, 15);
    SAFEARRAY *array = SafeArrayCreateVector(VT_I4, 0, 1);

    // Builds a by-reference VARIANT around a local variable. It owns nothing, so the target has to
    // outlive it and is released separately.
    auto reference = [](VARTYPE type, void *target) {
        VARIANT result = Typed(VT_BYREF | type);
        result.byref = target;
        return result;
    };
    // Reading goes through the reference first and converts afterwards: the referenced VARIANT
    // holds 41.5, a tie that rounds to the even 42.
    ExpectConversions({
        {"I4", reference(VT_I4, &number), VT_I4, S_OK, I4(7)},
        {"R8 to I2", reference(VT_R8, &real), VT_I2, S_OK, I2(2)},
        {"VARIANT to I4", reference(VT_VARIANT, &inner), VT_I4, S_OK, I4(42)},
        {"DECIMAL to R8", reference(VT_DECIMAL, &decimal), VT_R8, S_OK, R8(-1.5)},
    });

    // Once the reference is read, source and target type are equal, so the result is a deep copy
    // with its own string and not another reference to `text`.
    VARIANT byString = reference(VT_BSTR, &text);
    winapi::OwnedVariant result;
    ASSERT_EQ(VariantChangeType(&result, &byString, 0, VT_BSTR), S_OK);
    EXPECT_NE(result.bstrVal, text);
    EXPECT_EQ(View(result.bstrVal), u"referenced"sv);

    VARIANT byArray = reference(VT_ARRAY | VT_I4, &array);
    ASSERT_EQ(VariantChangeType(&result, &byArray, 0, VT_ARRAY | VT_I4), S_OK);
    EXPECT_NE(result.parray, array);

    // The reference is replaced by a value of its own: the VARIANT becomes VT_R8 7, and since
    // clearing a by-reference VARIANT releases nothing, `number` keeps its 7.
    VARIANT inPlace = reference(VT_I4, &number);
    ASSERT_EQ(VariantChangeType(&inPlace, &inPlace, 0, VT_R8), S_OK);
    EXPECT_TRUE(SameValue(inPlace, R8(7)));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(View(text), u"referenced"sv);

    // A null reference is refused by ReadValue before any conversion, even though the types would
    // match.
    VARIANT dangling = reference(VT_I4, nullptr);
    EXPECT_EQ(VariantChangeType(&result, &dangling, 0, VT_I4), E_INVALIDARG);
    // The string and the array belong to this test and not to the references, so they are freed by
    // hand; `result` holds separate copies and releases those itself.
    SysFreeString(text);
    SafeArrayDestroy(array);
}

TEST(OleAutChangeType, BadTypesAreRefused) {
    VARIANT number = I4(1);
    VARIANT result = Empty();
    // A VARIANT may carry VT_BYREF | VT_I4, but it is no target, because a conversion yields a
    // value; VariantChangeTypeEx tests for that flag separately. The other entries fail
    // IsValidVariantType, VT_VARIANT because it is allowed only with VT_ARRAY or VT_BYREF.
    const VARTYPE badTargets[] = {VT_BYREF | VT_I4, VT_VARIANT, VT_VECTOR | VT_I4, VT_TYPEMASK,
                                  VT_RECORD};
    for (VARTYPE target : badTargets) {
        EXPECT_EQ(VariantChangeType(&result, &number, 0, target), DISP_E_BADVARTYPE) << target;
    }
    // The source's type word is checked before its contents are read, so an unusable type gives
    // DISP_E_BADVARTYPE and not a mismatch.
    VARIANT bad = Typed(VT_VOID);
    EXPECT_EQ(VariantChangeType(&result, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantChangeType(nullptr, &number, 0, VT_I4), E_INVALIDARG);
    EXPECT_EQ(VariantChangeType(&result, nullptr, 0, VT_I4), E_INVALIDARG);
    // None of the refused calls may have touched the destination, which is still VT_EMPTY.
    EXPECT_EQ(result.vt, VT_EMPTY);
}

// VariantChangeType only forwards to this function with LOCALE_SYSTEM_DEFAULT, so rounding and
// overflow must come out alike: -2.5 gives -2, and 40000 is above 32767 and fails under the other
// locale too.
TEST(OleAutChangeType, LocaleVersionBehavesTheSame) {
    VARIANT value = R8(-2.5);
    ASSERT_EQ(VariantChangeTypeEx(&value, &value, LOCALE_SYSTEM_DEFAULT, 0, VT_I2), S_OK);
    EXPECT_TRUE(SameValue(value, I2(-2)));
    VARIANT big = R8(40000);
    EXPECT_EQ(VariantChangeTypeEx(&value, &big, LOCALE_USER_DEFAULT, 0, VT_I2), DISP_E_OVERFLOW);
}
