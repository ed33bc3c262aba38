// Values shown as text and read back: the same value, within the printed precision for floating
// point values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "ConversionCases.h"
#include "OleAutTestSupport.h"
#include "TextTestSupport.h"

using namespace oleaut_test;

namespace {

constexpr int kRounds = 20000;

std::mt19937_64 &Random() {
    static std::mt19937_64 generator(20261216);
    return generator;
}

// A finite value of any magnitude: random bits, redrawn while they are not finite.
template <typename Real, typename Bits>
Real RandomFinite() {
    for (;;) {
        auto bits = static_cast<Bits>(Random()());
        Real value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) return value;
    }
}

// How far a value read back may lie from the value shown with `digits` significant digits: half
// a unit of the last digit, and the rounding of the reading.
template <typename Real>
double Tolerance(Real value, Real back, int digits) {
    double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - (digits - 1));
    Real away = std::nextafter(back, value < 0 ? -INFINITY : INFINITY);
    return unit / 2 + std::fabs(static_cast<double>(away) - back);
}

template <typename Value>
std::u16string Text(ToText<Value> convert, Value value) {
    return Shown(convert, value);
}

// The value with its trailing decimal zeros removed, so that equal values compare equal.
struct CanonicalDecimal {
    unsigned __int128 mantissa;
    int scale;
    bool negative;
    bool operator==(const CanonicalDecimal &) const = default;
};

CanonicalDecimal Canonical(const DECIMAL &value) {
    CanonicalDecimal result{static_cast<unsigned __int128>(value.Hi32) << 64 | value.Lo64,
                            value.scale, value.sign == DECIMAL_NEG};
    while (result.scale > 0 && result.mantissa % 10 == 0) {
        result.mantissa /= 10;
        --result.scale;
    }
    result.negative = result.negative && result.mantissa != 0;
    return result;
}

// Random finite values shown and read back lie within the shown digits of the value, and show
// the same text again.
template <typename Real, typename Bits>
void ExpectRealsComeBack(ToText<Real> show, FromText<Real> read, int digits) {
    for (int i = 0; i < kRounds; ++i) {
        Real value = RandomFinite<Real, Bits>();
        std::u16string text = Text<Real>(show, value);
        Real back = 0;
        ASSERT_EQ(read(text.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &back), S_OK) << Narrow(text);
        ASSERT_LE(std::fabs(static_cast<double>(back) - value), Tolerance(value, back, digits))
            << Narrow(text) << " from " << value;
        ASSERT_EQ(Text<Real>(show, back), text);
    }
}

}  // namespace

TEST(OleAutTextRoundTrip, DoublesWithinFifteenDigits) {
    ExpectRealsComeBack<double, std::uint64_t>(VarBstrFromR8, VarR8FromStr, 15);
}

// A double that has at most 15 significant digits comes back exactly.
TEST(OleAutTextRoundTrip, DoublesOfFifteenDigitsExactly) {
    std::uniform_int_distribution<std::int64_t> digits(-999999999999999, 999999999999999);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < kRounds; ++i) {
        std::string written = std::to_string(digits(Random())) + "e" +
                              std::to_string(exponent(Random()));
        double value = std::stod(written);
        std::u16string text = Text<double>(VarBstrFromR8, value);
        double back = 0;
        ASSERT_EQ(VarR8FromStr(text.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &back), S_OK);
        ASSERT_EQ(back, value) << written << " shown as " << Narrow(text);
    }
}

TEST(OleAutTextRoundTrip, SinglesWithinSevenDigits) {
    ExpectRealsComeBack<float, std::uint32_t>(VarBstrFromR4, VarR4FromStr, 7);
}

TEST(OleAutTextRoundTrip, CurrenciesExactly) {
    for (int i = 0; i < kRounds; ++i) {
        CY value;
        value.int64 = static_cast<LONGLONG>(Random()() >> (Random()() % 64));
        if (i % 2 == 1) value.int64 = -value.int64;
        std::u16string text = Text<CY>(VarBstrFromCy, value);
        CY back{};
        ASSERT_EQ(VarCyFromStr(text.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &back), S_OK);
        ASSERT_EQ(back.int64, value.int64) << Narrow(text);
    }
}

TEST(OleAutTextRoundTrip, DecimalsExactly) {
    std::uniform_int_distribution<int> scale(0, 28);
    for (int i = 0; i < kRounds; ++i) {
        std::uint64_t high = Random()();
        DECIMAL value = DecimalOf(i % 2 == 1, static_cast<BYTE>(scale(Random())),
                                  static_cast<ULONG>(high >> (high % 64)),
                                  Random()() >> (Random()() % 64));
        BSTR text = nullptr;
        ASSERT_EQ(VarBstrFromDec(&value, LOCALE_SYSTEM_DEFAULT, 0, &text), S_OK);
        DECIMAL back{};
        HRESULT status = VarDecFromStr(text, LOCALE_SYSTEM_DEFAULT, 0, &back);
        std::string shown = Narrow(View(text));
        SysFreeString(text);
        ASSERT_EQ(status, S_OK) << shown;
        ASSERT_TRUE(Canonical(back) == Canonical(value)) << shown;
    }
}

// The same calendar second, for random moments and the first and last day of every year.
TEST(OleAutTextRoundTrip, DatesToTheSecond) {
    auto check = [](DATE value) {
        std::u16string text = Text<DATE>(VarBstrFromDate, value);
        DATE back = 0;
        ASSERT_EQ(VarDateFromStr(text.c_str(), LOCALE_SYSTEM_DEFAULT, 0, &back), S_OK)
            << Narrow(text);
        SYSTEMTIME expected, actual;
        ASSERT_TRUE(VariantTimeToSystemTime(value, &expected));
        ASSERT_TRUE(VariantTimeToSystemTime(back, &actual));
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof expected), 0)
            << Narrow(text) << " from " << value;
    };
    std::uniform_real_distribution<double> moments(-657434.99998, 2958465.99998);
    for (int i = 0; i < kRounds; ++i)
        check(moments(Random()));
    for (WORD year = 100; year <= 9999; ++year) {
        for (WORD month : {1, 12}) {
            SYSTEMTIME day{};
            day.wYear = year;
            day.wMonth = month;
            day.wDay = month == 1 ? 1 : 31;
            day.wHour = 23;
            day.wMinute = 59;
            day.wSecond = 59;
            DATE value = 0;
            ASSERT_TRUE(SystemTimeToVariantTime(&day, &value));
            check(value);
        }
    }
}
