/*
 * Checks the conversions between SYSTEMTIME and DATE, a double that counts days from 30 December
 * 1899 with the time of day as its fraction. One direction accepts out-of-range fields and carries
 * them over, the other rounds to whole seconds, and both refuse results outside the years 100 to
 * 9999. Outputs are often preset to a marker value, so that a test can tell a written result from
 * an untouched one.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

namespace {

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0,
                WORD milliseconds = 0) {
    // Fields without an argument, such as the day of the week, are zero.
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    return time;
}

::testing::AssertionResult SameTime(const SYSTEMTIME &actual, const SYSTEMTIME &expected) {
    // Milliseconds are compared with zero and not with the expected time, because the conversion
    // yields whole seconds. The day of the week is not compared here.
    if (actual.wYear == expected.wYear && actual.wMonth == expected.wMonth &&
        actual.wDay == expected.wDay && actual.wHour == expected.wHour &&
        actual.wMinute == expected.wMinute && actual.wSecond == expected.wSecond &&
        actual.wMilliseconds == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual.wYear << "-" << actual.wMonth << "-" << actual.wDay << " " << actual.wHour
           << ":" << actual.wMinute << ":" << actual.wSecond << "." << actual.wMilliseconds;
}

}  // namespace

TEST(OleAutVariantTime, CalendarTimesAndDatesBothWays) {
    struct Case {
        SYSTEMTIME time;
        DATE date;
        WORD dayOfWeek;
    };
    // Before day 0 the whole part counts backwards while the fraction still runs forwards: -1.25
    // is day -1, 29 December, plus a quarter of a day, so 06:00. 1900 has no leap day, so 28
    // February is 60 and 1 March is 61.
    const Case cases[] = {
        {Time(1899, 12, 30), 0.0, 6},
        {Time(1899, 12, 30, 12), 0.5, 6},
        {Time(1899, 12, 31), 1.0, 0},
        {Time(1900, 1, 1), 2.0, 1},
        {Time(1900, 2, 28), 60.0, 3},
        {Time(1900, 3, 1), 61.0, 4},
        {Time(2024, 2, 29, 18), 45351.75, 4},
        {Time(1899, 12, 29, 6), -1.25, 5},
        {Time(1899, 12, 29), -1.0, 5},
        {Time(1800, 1, 1, 18), -36522.75, 3},
        {Time(100, 1, 1), -657434.0, 5},
        {Time(100, 1, 1, 12), -657434.5, 5},
        {Time(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400, 5},
    };
    for (const Case &c : cases) {
        SYSTEMTIME time = c.time;
        // No case expects -99, so an output left unwritten shows up.
        DATE date = -99;
        ASSERT_EQ(SystemTimeToVariantTime(&time, &date), TRUE) << c.date;
        EXPECT_EQ(date, c.date);
        SYSTEMTIME back{};
        // SameTime wants zero milliseconds, so the conversion has to overwrite this 123.
        back.wMilliseconds = 123;
        ASSERT_EQ(VariantTimeToSystemTime(c.date, &back), TRUE) << c.date;
        EXPECT_TRUE(SameTime(back, c.time)) << c.date;
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.date;
    }
}

TEST(OleAutVariantTime, MillisecondsAndDayOfWeekAreIgnored) {
    // The 999 milliseconds are dropped and not rounded up: the result is exactly 18:00:00, or .75.
    // The day of the week set below is wrong for this date and has no effect.
    SYSTEMTIME time = Time(2024, 2, 29, 18, 0, 0, 999);
    time.wDayOfWeek = 1;
    DATE date = 0;
    ASSERT_EQ(SystemTimeToVariantTime(&time, &date), TRUE);
    EXPECT_EQ(date, 45351.75);
}

// Fields beyond their range roll over into the next larger field instead of failing.
TEST(OleAutVariantTime, FieldsBeyondTheirRangeRollOver) {
    struct Case {
        SYSTEMTIME time;
        DATE expected;
    };
    // Day 0 is the day before the 1st and month 0 is the December before. Several fields can carry
    // at once: 47 hours, 120 minutes and 3600 seconds make 50 hours, so 1 January 2026 (46023)
    // moves on two days to 46025 with 2 hours left.
    const Case cases[] = {
        {Time(1980, 1, 0), 29220},                    // 1979-12-31
        {Time(2026, 2, 29), 46082},                   // 2026-03-01
        {Time(2024, 2, 29), 45351},                   // a leap day stays
        {Time(2026, 1, 1, 24), 46024},                // 2026-01-02 00:00
        {Time(2026, 1, 1, 0, 60), 46023 + 1.0 / 24},  // 01:00
        {Time(2026, 1, 1, 0, 0, 60), 46023 + 60.0 / 86400},
        {Time(2026, 0, 15), 46006},               // 2025-12-15
        {Time(2026, 13, 1), 46388},               // 2027-01-01
        {Time(2024, 1, 300), 45591},              // 2024-10-26
        {Time(2026, 12, 31, 23, 59, 60), 46388},  // 2027-01-01 00:00
        {Time(2026, 1, 1, 47, 120, 3600), 46025 + 2.0 / 24},
        {Time(2026, 4, 31), 46143},  // 2026-05-01
    };
    for (Case c : cases) {
        DATE date = 0;
        EXPECT_EQ(SystemTimeToVariantTime(&c.time, &date), TRUE);
        EXPECT_EQ(date, c.expected)
            << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay << " " << c.time.wHour
            << ":" << c.time.wMinute << ":" << c.time.wSecond;
    }
}

// Years of one or two digits as the text conversions read them: 0-29 are 2000-2029, 30-99 are
// 1930-1999.
TEST(OleAutVariantTime, TwoDigitYears) {
    struct Case {
        SYSTEMTIME time;
        DATE expected;
    };
    // The cases sit on both sides of each boundary: 29 gives 2029 but 30 gives 1930, and 99 gives
    // 1999 but 100 is already taken as the year 100.
    const Case cases[] = {
        {Time(26, 12, 31), 46387},
        {Time(0, 1, 1), 36526},
        {Time(29, 12, 31), 47483},
        {Time(30, 1, 1), 10959},
        {Time(99, 12, 31), 36525},
        {Time(100, 1, 1), -657434},
        {Time(26, 12, 31, 17), 46387 + 17.0 / 24},
    };
    for (Case c : cases) {
        DATE date = 0;
        EXPECT_EQ(SystemTimeToVariantTime(&c.time, &date), TRUE);
        EXPECT_EQ(date, c.expected) << c.time.wYear;
    }
}

// What rolls out of the years 100 to 9999 is refused, and so are missing arguments.
TEST(OleAutVariantTime, FieldsOutsideTheYears100To9999AreRefused) {
    // The range applies to the date after the carry: 31 December 9999 at 24:00 would be the first
    // day of 10000, and day 0 of January 100 would fall in the year 99.
    const SYSTEMTIME invalid[] = {
        Time(10000, 1, 1),    Time(9999, 12, 32),
        Time(9999, 13, 1),    Time(9999, 12, 31, 24),
        Time(100, 1, 0),      Time(100, 0, 31),
        Time(9999, 1, 65535), Time(65535, 65535, 65535, 65535, 65535, 65535),
    };
    for (SYSTEMTIME time : invalid) {
        DATE date = 1234.5;
        EXPECT_EQ(SystemTimeToVariantTime(&time, &date), FALSE)
            << time.wYear << "-" << time.wMonth << "-" << time.wDay << " " << time.wHour;
        // A refused call must leave the output alone, so the marker is still there.
        EXPECT_EQ(date, 1234.5);
    }
    DATE date = 0;
    // This date is valid, so the missing output is the only reason for the refusal.
    SYSTEMTIME leap = Time(2000, 2, 29);
    EXPECT_EQ(SystemTimeToVariantTime(nullptr, &date), FALSE);
    EXPECT_EQ(SystemTimeToVariantTime(&leap, nullptr), FALSE);
}

TEST(OleAutVariantTime, TimesRoundToTheNearestSecond) {
    struct Case {
        DATE date;
        SYSTEMTIME expected;
    };
    // 0.99999999 is less than a thousandth of a second before midnight, so it rounds to 24:00 and
    // carries into 31 December. -1.99999999 carries from 29 to 30 December in the same way.
    // 2958465.99999 is 0.864 seconds short of midnight, rounds to 23:59:59 and so stays within the
    // last year.
    const Case cases[] = {
        {45351.75 + 0.4 / 86400, Time(2024, 2, 29, 18, 0, 0)},
        {45351.75 + 0.6 / 86400, Time(2024, 2, 29, 18, 0, 1)},
        {0.99999999, Time(1899, 12, 31)},
        {-0.5, Time(1899, 12, 30, 12)},
        {-1.99999999, Time(1899, 12, 30)},
        {2958465.99999, Time(9999, 12, 31, 23, 59, 59)},
    };
    for (const Case &c : cases) {
        SYSTEMTIME time{};
        ASSERT_EQ(VariantTimeToSystemTime(c.date, &time), TRUE) << c.date;
        EXPECT_TRUE(SameTime(time, c.expected)) << c.date;
    }
}

TEST(OleAutVariantTime, DatesOutsideTheYears100To9999AreRefused) {
    // 2958465.999999999 still lies in 9999 but rounds up to midnight of the next year, so the
    // range must also hold after rounding. Comparisons of NAN with a limit are false, so testing
    // only for too small or too large would let it through.
    const DATE invalid[] = {2958466.0, 2958465.999999999, -657435.0, 1e20, NAN, INFINITY};
    for (DATE date : invalid) {
        // The year 1 serves as the marker here, as it lies outside the years a conversion can
        // return.
        SYSTEMTIME time = Time(1, 2, 3);
        EXPECT_EQ(VariantTimeToSystemTime(date, &time), FALSE) << date;
        EXPECT_EQ(time.wYear, 1);
    }
    EXPECT_EQ(VariantTimeToSystemTime(0, nullptr), FALSE);
}
