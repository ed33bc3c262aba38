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

// The calendar day of the fields; false when the date is out of range or does not exist.
bool CalendarDay(const SYSTEMTIME &time, sys_days *day) {
    if (time.wYear < kFirstYear || time.wYear > kLastYear) return false;
    if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 || time.wDay > 31) return false;
    year_month_day date{std::chrono::year{time.wYear}, std::chrono::month{time.wMonth},
                        std::chrono::day{time.wDay}};
    if (!date.ok()) return false;
    *day = sys_days{date};
    return true;
}

bool IsValidClock(const SYSTEMTIME &time) {
    return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60;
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

}  // namespace oleaut

extern "C" {

INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE *pvtime) {
    if (lpSystemTime == nullptr || pvtime == nullptr) return FALSE;
    const SYSTEMTIME &time = *lpSystemTime;
    sys_days day;
    if (!CalendarDay(time, &day) || !IsValidClock(time)) return FALSE;
    auto days = static_cast<int>((day - kEpoch).count());
    int seconds = time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    double fraction = static_cast<double>(seconds) / kSecondsPerDay;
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
