// DATE: days since 1899-12-30 00:00, the fraction being the time of day. A day before the epoch
// is negative and its time is subtracted: 1899-12-29 06:00 is -1.25. Calendar dates are
// proleptic Gregorian; times are whole seconds.
#include "VariantTime.h"

#include <chrono>
#include <cmath>

#include <winapi/OleAuto.h>

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr sys_days kEpoch = sys_days{std::chrono::year{1899} / 12 / 30};
constexpr int kSecondsPerDay = 86400;
constexpr DATE kFirstDay = -657434;  // 0100-01-01
constexpr DATE kLastDay = 2958465;   // 9999-12-31
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

constexpr int kMonthsPerYear = 12;
constexpr int kLastTwoDigitYearOf2000s = 29;

// The first day of the month that is `months` after January of year 0.
sys_days MonthStart(int months) {
    int year = months / kMonthsPerYear;
    auto month = static_cast<unsigned>(months % kMonthsPerYear + 1);
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / 1};
}

SYSTEMTIME CalendarTime(int days, int seconds) {
    sys_days day = kEpoch + std::chrono::days{days};
    year_month_day date{day};
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(static_cast<int>(date.year()));
    time.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    time.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    time.wDayOfWeek = static_cast<WORD>(std::chrono::weekday{day}.c_encoding());
    time.wHour = static_cast<WORD>(seconds / 3600);
    time.wMinute = static_cast<WORD>(seconds / 60 % 60);
    time.wSecond = static_cast<WORD>(seconds % 60);
    return time;
}

}  // namespace

namespace oleaut {

bool IsValidDate(DATE days) {
    return days > kFirstDay - 1 && days < kLastDay + 1;
}

int FullYear(int year) {
    if (year > 99) return year;
    return year + (year <= kLastTwoDigitYearOf2000s ? 2000 : 1900);
}

bool IsCalendarDay(int year, int month, int day) {
    if (year < kFirstYear || year > kLastYear) return false;
    if (month < 1 || month > kMonthsPerYear || day < 1) return false;
    year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}};
    return date.ok();
}

}  // namespace oleaut

extern "C" {

// Fields beyond their range roll over into the next larger one: day 0 is the last day of the
// month before, month 0 is December of the year before, hour 24 is the next day's midnight.
// Milliseconds are dropped.
INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE *pvtime) {
    if (lpSystemTime == nullptr || pvtime == nullptr) return FALSE;
    const SYSTEMTIME &time = *lpSystemTime;
    int year = oleaut::FullYear(time.wYear);
    if (year > kLastYear) return FALSE;
    int months = year * kMonthsPerYear + time.wMonth - 1;
    int seconds = time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    sys_days day = MonthStart(months) + std::chrono::days{time.wDay - 1 + seconds / kSecondsPerDay};
    auto days = static_cast<int>((day - kEpoch).count());
    if (days < kFirstDay || days > kLastDay) return FALSE;
    double fraction = static_cast<double>(seconds % kSecondsPerDay) / kSecondsPerDay;
    *pvtime = days >= 0 ? days + fraction : days - fraction;
    return TRUE;
}

// The time is rounded to the nearest second; milliseconds are 0.
INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime == nullptr || !oleaut::IsValidDate(vtime)) return FALSE;
    double wholeDays = std::trunc(vtime);
    auto days = static_cast<int>(wholeDays);
    auto seconds = static_cast<int>(std::round(std::fabs(vtime - wholeDays) * kSecondsPerDay));
    if (seconds == kSecondsPerDay) {
        ++days;
        seconds = 0;
    }
    if (days > kLastDay) return FALSE;
    *lpSystemTime = CalendarTime(days, seconds);
    return TRUE;
}

}  // extern "C"
