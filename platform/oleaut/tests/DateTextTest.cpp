/*
 * Checks the two directions of date text: VarBstrFromDate shows a DATE, and VarDateFromStr reads
 * one. Expected values are day numbers, with At adding a time of day, and the tables go to
 * ExpectToText and ExpectFromText with SameDate as the comparison for reading. The reading tests
 * go from complete dates and times to looser forms: spaces or dots as separators, odd AM and PM
 * hours, missing fields and other field orders. The last tests cover the flags that keep one part
 * of the value and the year taken from the local clock.
 */
#include <cmath>
#include <iomanip>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>
#include <winapi/OleAuto.h>

#include "TextTestSupport.h"

using namespace oleaut_test;

namespace {

// A DATE counts days from 12/30/1899, which is day 0, and its fraction is the time of day.
constexpr DATE k20261216 = 46372;
constexpr double kSecondsPerDay = 86400;

// Use this with day 0 or later only. In a negative DATE the fraction counts away from zero, so
// 6:00 AM on day -1 is -1.25, while At(-1, 6) would give -0.75. Example: At(0, 14, 30, 5) is 52205
// / 86400.
DATE At(DATE day, int hour, int minute = 0, int second = 0) {
    return day + (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
}

::testing::AssertionResult SameDate(const DATE &actual, const DATE &expected) {
    // The comparison is exact, so a result off by a single rounding step fails. Seventeen digits
    // are enough to tell any two different doubles apart in the message.
    return ::testing::AssertionResult(actual == expected)
           << std::setprecision(17) << actual << ", expected " << expected;
}

}  // namespace

// A part that is zero is left out: day 0 shows only the time, and midnight shows only the date.
// When both are zero the time is shown, as "12:00:00 AM". Times round to the nearest second, so
// 0.4 seconds past midnight disappears and 0.6 becomes 12:00:01. For -1.25 the day is -1 and the
// time is the size of the fraction, a quarter of a day.
TEST(OleAutDateText, DatesAndTimesShown) {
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
        {-657434, u"1/1/100"},
        {-657070, u"12/31/100"},
        {-329081, u"1/1/999"},
        {-328716, u"1/1/1000"},
        {At(2958465, 23, 59, 59), u"12/31/9999 11:59:59 PM"},
    });
    // The first two values lie one day past each end of the range, which runs from -657434
    // (1/1/100) to 2958465 (12/31/9999). NaN fails with the same code, and no string is left to
    // free.
    for (DATE outside : {2958466.0, -657435.0, static_cast<double>(NAN)}) {
        BSTR text = nullptr;
        EXPECT_EQ(VarBstrFromDate(outside, LOCALE_SYSTEM_DEFAULT, 0, &text), DISP_E_OVERFLOW);
        EXPECT_EQ(text, nullptr);
    }
}

// Two-digit years up to 29 fall in the 2000s and those from 30 in the 1900s, so "1/1/29" is 2029
// and "1/1/30" is 1930. Four digits are taken literally: "0099" is year 99, before the first year
// allowed. The separator must be the same throughout, a month name must be the short or the full
// one, and a lone number is not taken as a day count.
TEST(OleAutDateText, DateFormsRead) {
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
        {u"16", DISP_E_TYPEMISMATCH, 0},
        {u"45000.5", DISP_E_TYPEMISMATCH, 0},
        {u"Dex 16 2026", DISP_E_TYPEMISMATCH, 0},
        {u"Decem 16 2026", DISP_E_TYPEMISMATCH, 0},
        {u"Dec 32 2026", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/2026abc", DISP_E_TYPEMISMATCH, 0},
    }, SameDate);
}

// A text may hold one date and one time, in either order, with white space between them. The
// letter T may join them after a date with the year first, but not after "12/16/2026". An hour
// alone needs AM or PM, so "2 PM" is a time while the 3 in "12/16/2026 3" is refused. The row for
// 12/29/1899 checks that 6:00 AM is subtracted from day -1, giving -1.25.
TEST(OleAutDateText, TimeFormsRead) {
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
        {u"2 PMX", DISP_E_TYPEMISMATCH, 0},
        {u"14:", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/2026 3", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/2026T10:00", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/202614:30", DISP_E_TYPEMISMATCH, 0},
        {u"2:30 PM 3:30 PM", DISP_E_TYPEMISMATCH, 0},
        {u"12/16/2026 14:30 12/16/2026", DISP_E_TYPEMISMATCH, 0},
    }, SameDate);
}

// Fifteen days after k20261216.
constexpr DATE k20261231 = 46387;

// Numbers separated only by white space are a date, before or after a time.
TEST(OleAutDateText, NumbersSeparatedBySpacesAreADate) {
    // "1 2 3" is January 2, 2003, day 37623. Spaces cannot be mixed with another date separator,
    // so "12/31 2026" fails, and a fourth number with nothing to mark it as a time fails too. In
    // "12 31 2026 5.00 PM" the dotted pair is the time and leaves three numbers for the date.
    ExpectFromText<DATE>(VarDateFromStr, {
        {u"1 2 3", S_OK, 37623},
        {u"12 31 2026", S_OK, k20261231},
        {u"2026 12 31", S_OK, k20261231},
        {u"  12 \t 31   2026 ", S_OK, k20261231},
        {u"12 31 26", S_OK, k20261231},
        {u"12 31 2026 5.00 PM", S_OK, At(k20261231, 17)},
        {u"12 31 2026 17:00", S_OK, At(k20261231, 17)},
        {u"12 31 2026 5 PM", S_OK, At(k20261231, 17)},
        {u"5:00 PM 12 31 2026", S_OK, At(k20261231, 17)},
        {u"1 2 3 4", DISP_E_TYPEMISMATCH, 0},
        {u"12 31 2026abc", DISP_E_TYPEMISMATCH, 0},
        {u"12/31 2026", DISP_E_TYPEMISMATCH, 0},
        {u"12 /31 2026", DISP_E_TYPEMISMATCH, 0},
        {u"12 32 2026", DISP_E_TYPEMISMATCH, 0},
    }, SameDate);
}

// '.' may stand for ':' in a time.
TEST(OleAutDateText, TimesWithDots) {
    // The part after the dot is a count of minutes, not a decimal fraction: "2.5" is 2:05 and
    // "2.60" fails because there is no minute 60. One time cannot use both marks, which is why
    // "2.5:3" is refused.
    ExpectFromText<DATE>(VarDateFromStr, {
        {u"2.5", S_OK, At(0, 2, 5)},
        {u"1.5.2", S_OK, At(0, 1, 5, 2)},
        {u"14.30", S_OK, At(0, 14, 30)},
        {u"5.30.15 pm", S_OK, At(0, 17, 30, 15)},
        {u"12/31/2026 5.00 PM", S_OK, At(k20261231, 17)},
        {u"Dec 31 2026 5.00 PM", S_OK, At(k20261231, 17)},
        {u"2.60", DISP_E_TYPEMISMATCH, 0},
        {u"2.", DISP_E_TYPEMISMATCH, 0},
        {u"2.5:3", DISP_E_TYPEMISMATCH, 0},
        {u"2.5.3.1", DISP_E_TYPEMISMATCH, 0},
        {u"2.123", DISP_E_TYPEMISMATCH, 0},
    }, SameDate);
}

// With AM or PM, hour 0 is the hour after midnight or noon; an hour above 12 keeps its value.
TEST(OleAutDateText, MeridiemWithHoursOutsideOneToTwelve) {
    // PM adds 12 only to hours below 12, so "0:30 PM" is 12:30 and "13:00 PM" stays 13:00. AM
    // turns 12 into 0 but does not reject 13. Hour 24 is out of range with or without the suffix.
    ExpectFromText<DATE>(VarDateFromStr, {
        {u"00:00 PM", S_OK, 0.5},
        {u"0:30 PM", S_OK, At(0, 12, 30)},
        {u"0:30 AM", S_OK, At(0, 0, 30)},
        {u"0 PM", S_OK, 0.5},
        {u"13:00 PM", S_OK, At(0, 13)},
        {u"13:00 AM", S_OK, At(0, 13)},
        {u"23:59 pm", S_OK, At(0, 23, 59)},
        {u"12:30 AM", S_OK, At(0, 0, 30)},
        {u"24:00 PM", DISP_E_TYPEMISMATCH, 0},
    }, SameDate);
}

// Beside a month name, a number that cannot be the day is the year, on the first of the month.
TEST(OleAutDateText, NumberThatCannotBeTheDayIsTheYear) {
    // In "Jan 35" the 35 is too large for a day, so it becomes the two-digit year 1935 and the day
    // defaults to 1, giving 12785. In "Dec 2026 31" the year is recognised in the middle and 31
    // remains as the day, which is why 32 in that place fails.
    ExpectFromText<DATE>(VarDateFromStr, {
        {u"Jan 35", S_OK, 12785},
        {u"June 2026", S_OK, 46174},
        {u"35 Jan", S_OK, 12785},
        {u"Dec 2026 31", S_OK, k20261231},
        {u"June 2026 5:00 PM", S_OK, At(46174, 17)},
        {u"Jan 12345", DISP_E_TYPEMISMATCH, 0},
        {u"Dec 2026 32", DISP_E_TYPEMISMATCH, 0},
    }, SameDate);
}

// When the numbers make no day as month, day, year, the other orders are tried in turn: day,
// month, year; year, month, day; year, day, month (of two numbers: day, month; month, year).
TEST(OleAutDateText, OtherFieldOrdersWhenTheFirstCannotBeAMonth) {
    // "26-1-2" shows that the order of trials matters: 26 is no month, so day, month, year is
    // tried next and gives January 26, 2002, before the year could come first. "2026-1-2" fails
    // that order as well and is read as year, month, day. T is accepted only where the order found
    // starts with the year, so it is refused after "26-1-2" and accepted after "2026-13-01".
    ExpectFromText<DATE>(VarDateFromStr, {
        {u"13/1/2026", S_OK, 46035},
        {u"2026-13-01", S_OK, 46035},
        {u"26-1-2", S_OK, 37282},
        {u"2026-1-2", S_OK, 46024},
        {u"31 12 2026", S_OK, k20261231},
        {u"99-12-31", S_OK, 36525},
        {u"12/2026", S_OK, 46357},
        {u"13/13/2026", DISP_E_TYPEMISMATCH, 0},
        {u"13/2026", DISP_E_TYPEMISMATCH, 0},
        {u"26-1-2T10:00", DISP_E_TYPEMISMATCH, 0},
        {u"2026-13-01T10:00", S_OK, At(46035, 10)},
    }, SameDate);
}

// VAR_DATEVALUEONLY and VAR_TIMEVALUEONLY drop the other part, read or shown.
TEST(OleAutDateText, ValueOnlyFlags) {
    struct ReadCase {
        const char16_t *text;
        ULONG flags;
        DATE expected;
    };
    // With both flags set the time is kept. Asking for a part that the text does not have succeeds
    // and gives 0.
    for (const ReadCase &c : std::initializer_list<ReadCase>{
             {u"12/31/2026 5:00 PM", VAR_DATEVALUEONLY, k20261231},
             {u"12/31/2026 5:00 PM", VAR_TIMEVALUEONLY, At(0, 17)},
             {u"12/31/2026 5:00 PM", VAR_TIMEVALUEONLY | VAR_DATEVALUEONLY, At(0, 17)},
             {u"5:00 PM", VAR_DATEVALUEONLY, 0},
             {u"12/31/2026", VAR_TIMEVALUEONLY, 0},
         }) {
        // No row expects -1, so a call that left the value unwritten would show up.
        DATE value = -1;
        EXPECT_EQ(VarDateFromStr(c.text, LOCALE_SYSTEM_DEFAULT, c.flags, &value), S_OK);
        EXPECT_TRUE(SameDate(value, c.expected)) << Narrow(c.text) << " " << c.flags;
    }
    // The flag drops a part only after the whole text has been read, so a bad date still fails,
    // and the output keeps its old value.
    DATE value = -1;
    EXPECT_EQ(VarDateFromStr(u"12/32/2026", LOCALE_SYSTEM_DEFAULT, VAR_DATEVALUEONLY, &value),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(value, -1);

    DATE evening = At(k20261231, 18);
    EXPECT_EQ(Shown<DATE>(VarBstrFromDate, evening, VAR_DATEVALUEONLY), u"12/31/2026");
    EXPECT_EQ(Shown<DATE>(VarBstrFromDate, evening, VAR_TIMEVALUEONLY), u"6:00:00 PM");
    EXPECT_EQ(Shown<DATE>(VarBstrFromDate, evening, VAR_TIMEVALUEONLY | VAR_DATEVALUEONLY),
              u"6:00:00 PM");
    // With the flag, day 0 is shown as a date, although without it 0.75 shows only the time. The
    // next line is the counterpart: midnight is shown when only the time is wanted.
    EXPECT_EQ(Shown<DATE>(VarBstrFromDate, 0.75, VAR_DATEVALUEONLY), u"12/30/1899");
    EXPECT_EQ(Shown<DATE>(VarBstrFromDate, k20261231, VAR_TIMEVALUEONLY), u"12:00:00 AM");

    // The same flags also work through VariantChangeTypeEx, whose flags parameter is a USHORT,
    // hence the cast.
    for (auto [flags, text] : {std::pair{VAR_DATEVALUEONLY, u"12/31/2026"},
                               std::pair{VAR_TIMEVALUEONLY, u"6:00:00 PM"}}) {
        VARIANT date{};
        date.vt = VT_DATE;
        date.date = evening;
        VARIANT shown{};
        ASSERT_EQ(VariantChangeTypeEx(&shown, &date, LOCALE_SYSTEM_DEFAULT,
                                      static_cast<USHORT>(flags), VT_BSTR),
                  S_OK);
        EXPECT_EQ(std::u16string_view(shown.bstrVal), text);
        // The string belongs to this turn of the loop and would leak without the clear.
        VariantClear(&shown);
    }
}

// A date without a year is in the current year of the local clock.
TEST(OleAutDateText, MissingYearIsTheCurrentOne) {
    SYSTEMTIME now;
    winapi::GetLocalTime(&now);
    // Zeroed first, so the time fields give midnight and the result is a whole day number.
    SYSTEMTIME expected{};
    expected.wYear = now.wYear;
    expected.wMonth = 3;
    expected.wDay = 4;
    DATE day = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&expected, &day));
    // "4/3" is April 3, 30 days after March 4. In "14/3" the 14 cannot be a month, so it is March
    // 14, 10 days after. Both distances are the same in leap years, since they start after
    // February.
    ExpectFromText<DATE>(VarDateFromStr, {
        {u"3/4", S_OK, day},
        {u"Mar 4", S_OK, day},
        {u"4 March", S_OK, day},
        {u"Mar 4 1:00 PM", S_OK, At(day, 13)},
        {u"3 4", S_OK, day},
        {u"3 4 1:00 PM", S_OK, At(day, 13)},
        {u"4/3", S_OK, day + 30},
        {u"14/3", S_OK, day + 10},
    }, SameDate);
}
