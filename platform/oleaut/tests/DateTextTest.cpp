/*
 * Checks VarBstrFromDate and VarDateFromStr with tables of text and DATE values. A DATE counts
 * days from 12/30/1899, with the time of day as the fraction. The tables go to ExpectToText and
 * ExpectFromText together with the function under test, and the reading tests pass SameDate as the
 * comparison. Because that comparison is exact, the expected values are built with At, in whole
 * seconds divided by the seconds in a day.
 */
#include <cmath>
#include <iomanip>
#include <string>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>
#include <winapi/OleAuto.h>

#include "TextTestSupport.h"

using namespace oleaut_test;

namespace {

constexpr DATE k20261216 = 46372;
constexpr double kSecondsPerDay = 86400;

// Adds up whole seconds before the one division, so 14:30 is 52200 / 86400. Suits day 0 and later:
// before that the fraction counts away from zero, and 6:00 AM on day -1 is -1.25, not -0.75.
DATE At(DATE day, int hour, int minute = 0, int second = 0) {
    return day + (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
}

::testing::AssertionResult SameDate(const DATE &actual, const DATE &expected) {
    // No tolerance is applied. Seventeen digits are enough to tell any two doubles apart in the
    // message.
    return ::testing::AssertionResult(actual == expected)
           << std::setprecision(17) << actual << ", expected " << expected;
}

}  // namespace

TEST(OleAutDateText, DatesAndTimesShown) {
    // Day 0 shows just a time and a whole day shows just a date, except that 0 itself shows
    // midnight. Times round to the nearest second before that choice: 0.4 seconds past midnight
    // leaves the date alone, 0.6 adds 12:00:01 AM. For -0.25 the fraction is taken without its
    // sign, giving 6:00 AM.
    ExpectToText<DATE>(VarBstrFromDate, {
        {0, u"12:00:00 AM"},
        {0.5, u"12:00:00 PM"},
        {0.75, u"6:00:00 PM"},
        {At(0, 14, 30, 5), u"2:30:05 PM"},
        {-0.25, u"6:00:00 AM"},
        {1, u"12/31/1899"},
        {k20261216, u"12/16/2026"},
        {At(k20261216, 12), u"12/16/2026 12:00:00 PM"},
        {At(k20261216, 0, 0, 1), u"12/16/2026 12:00:01 AM"},
        {At(k20261216, 9, 5, 7), u"12/16/2026 9:05:07 AM"},
        {k20261216 + 0.4 / kSecondsPerDay, u"12/16/2026"},
        {k20261216 + 0.6 / kSecondsPerDay, u"12/16/2026 12:00:01 AM"},
        {-1.25, u"12/29/1899 6:00:00 AM"},
        {-657434, u"1/1/0100"},
        {At(2958465, 23, 59, 59), u"12/31/9999 11:59:59 PM"},
    });
    // One day past each end of the range, and NaN. The cast is there because NAN is a float and
    // the list needs a single type.
    for (DATE outside : {2958466.0, -657435.0, static_cast<double>(NAN)}) {
        BSTR text = nullptr;
        EXPECT_EQ(VarBstrFromDate(outside, LOCALE_SYSTEM_DEFAULT, 0, &text), DISP_E_OVERFLOW);
        EXPECT_EQ(text, nullptr);
    }
}

TEST(OleAutDateText, DateFormsRead) {
    // Numbers read as month, day, year unless the year comes first. Two-digit years up to 29 fall
    // in the 2000s and from 30 in the 1900s: 1/1/29 is day 47119, 1/1/30 is day 10959. Written as
    // 0099, a year is taken literally and lies below the minimum of 100. Both separators must
    // match, month names are full or three letters in any case, and trailing characters make the
    // text invalid.
    ExpectFromText<DATE>(VarDateFromStr, {
        {u"12/16/2026", S_OK, k20261216},
        {u"  12/16/2026  ", S_OK, k20261216},
        {u"12-16-2026", S_OK, k20261216},
        {u"2026-12-16", S_OK, k20261216},
        {u"2026/12/16", S_OK, k20261216},
        {u"12/16/26", S_OK, k20261216},
        {u"1/1/29", S_OK, 47119},
        {u"1/1/30", S_OK, 10959},
        {u"1/1/00", S_OK, 36526},
        {u"1/1/99", S_OK, 36161},
        {u"1/1/0100", S_OK, -657434},
        {u"1/1/100", S_OK, -657434},
        {u"Dec 16, 2026", S_OK, k20261216},
        {u"December 16, 2026", S_OK, k20261216},
        {u"dEcEmBeR 16 2026", S_OK, k20261216},
        {u"16 December 2026", S_OK, k20261216},
        {u"16-Dec-2026", S_OK, k20261216},
        {u"16 dec, 26", S_OK, k20261216},
        {u"Dec-16-2026", S_OK, k20261216},
        {u"", DISP_E_TYPEMISMATCH, 0},
        {u"   ", DISP_E_TYPEMISMATCH, 0},
        {u"hello", DISP_E_TYPEMISMATCH, 0},
        {u"2/29/2026", DISP_E_TYPEMISMATCH, 0},
        {u"2/29/2024", S_OK, 45351},
        {u"13/1/2026", DISP_E_TYPEMISMATCH, 0},
        {u"0/1/2026", DISP_E_TYPEMISMATCH, 0},
        {u"12/32/2026", DISP_E_TYPEMISMATCH, 0},
        {u"12/0/2026", DISP_E_TYPEMISMATCH, 0},
        {u"1/1/0099", DISP_E_TYPEMISMATCH, 0},
        {u"1/1/10000", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/", DISP_E_TYPEMISMATCH, 0},
        {u"12//16", DISP_E_TYPEMISMATCH, 0},
        {u"12/16-2026", DISP_E_TYPEMISMATCH, 0},
        {u"12.16.2026", DISP_E_TYPEMISMATCH, 0},
        {u"2026-12", DISP_E_TYPEMISMATCH, 0},
        {u"12/2026", DISP_E_TYPEMISMATCH, 0},
        {u"16", DISP_E_TYPEMISMATCH, 0},
        {u"45000.5", DISP_E_TYPEMISMATCH, 0},
        {u"Dex 16 2026", DISP_E_TYPEMISMATCH, 0},
        {u"Decem 16 2026", DISP_E_TYPEMISMATCH, 0},
        {u"Dec 32 2026", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/2026abc", DISP_E_TYPEMISMATCH, 0},
    }, SameDate);
}

TEST(OleAutDateText, TimeFormsRead) {
    // A time without a date lands on day 0. An hour alone needs AM or PM, which is why 12/16/2026
    // 3 is refused, and with such a mark the hour must be 1 to 12. The T separator is accepted
    // after the year-first form but not after 12/16/2026. Date and time may come in either order,
    // but neither may appear twice.
    ExpectFromText<DATE>(VarDateFromStr, {
        {u"14:30", S_OK, At(0, 14, 30)},
        {u"14:30:05", S_OK, At(0, 14, 30, 5)},
        {u"2:30 PM", S_OK, At(0, 14, 30)},
        {u"2:30:05 pm", S_OK, At(0, 14, 30, 5)},
        {u"2:30p", S_OK, At(0, 14, 30)},
        {u"2 PM", S_OK, At(0, 14)},
        {u"12:00 AM", S_OK, 0},
        {u"12:00:00 PM", S_OK, 0.5},
        {u"0:00", S_OK, 0},
        {u"23:59:59", S_OK, At(0, 23, 59, 59)},
        {u"12/16/2026 14:30", S_OK, At(k20261216, 14, 30)},
        {u"12/16/2026 2:30:05 PM", S_OK, At(k20261216, 14, 30, 5)},
        {u"2026-12-16T14:30:05", S_OK, At(k20261216, 14, 30, 5)},
        {u"2026-12-16 14:30", S_OK, At(k20261216, 14, 30)},
        {u"Dec 16 2026 3:00 PM", S_OK, At(k20261216, 15)},
        {u"16 December 2026 9:15", S_OK, At(k20261216, 9, 15)},
        {u"2:30 PM 12/16/2026", S_OK, At(k20261216, 14, 30)},
        {u"12/29/1899 6:00:00 AM", S_OK, -1.25},
        {u"24:00", DISP_E_TYPEMISMATCH, 0},
        {u"12:60", DISP_E_TYPEMISMATCH, 0},
        {u"12:30:60", DISP_E_TYPEMISMATCH, 0},
        {u"13:00 PM", DISP_E_TYPEMISMATCH, 0},
        {u"0:30 AM", DISP_E_TYPEMISMATCH, 0},
        {u"2 PMX", DISP_E_TYPEMISMATCH, 0},
        {u"14:", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/2026 3", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/2026T10:00", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/202614:30", DISP_E_TYPEMISMATCH, 0},
        {u"2:30 PM 3:30 PM", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/2026 14:30 12/16/2026", DISP_E_TYPEMISMATCH, 0},
    }, SameDate);
}

// A date without a year is in the current year of the local clock.
TEST(OleAutDateText, MissingYearIsTheCurrentOne) {
    SYSTEMTIME now;
    winapi::GetLocalTime(&now);
    // The time fields stay zero, so the expected DATE is a whole day to which At can add an hour.
    SYSTEMTIME expected{};
    expected.wYear = now.wYear;
    expected.wMonth = 3;
    expected.wDay = 4;
    DATE day = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&expected, &day));
    // In the last row the number after the day belongs to a time and must not be taken for a year.
    ExpectFromText<DATE>(VarDateFromStr, {
        {u"3/4", S_OK, day},
        {u"Mar 4", S_OK, day},
        {u"4 March", S_OK, day},
        {u"Mar 4 1:00 PM", S_OK, At(day, 13)},
    }, SameDate);
}
