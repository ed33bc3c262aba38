// FileTimeToLocalFileTime and FileTimeToSystemTime.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>

#include <winapi/Kernel32.h>

#include "FileTimeTicks.h"
#include "LastError.h"

namespace winapi {
namespace {

using namespace std::chrono;

constexpr std::uint64_t kTicksPerMillisecond = 10000;
constexpr std::uint64_t kTicksPerDay = 86400 * kTicksPerSecond;
// The largest tick count that FileTimeToSystemTime takes. It falls in the year 30828, which both
// std::chrono::year and a WORD can hold.
constexpr std::uint64_t kLargestSystemTime = std::numeric_limits<std::int64_t>::max();
constexpr sys_days kFirstDay = sys_days(year(1601) / January / 1);

// The offset from UTC, in seconds, of the time zone as it stands now (TZ is read again) at the
// instant; false when the C library cannot place the instant.
bool LocalOffsetAt(std::uint64_t ticks, std::int64_t &offset) {
    // The quotient is at most 1844674407370, so the cast and the subtraction below cannot
    // overflow. Instants before 1970 come out negative.
    const auto seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond);
    const auto instant = static_cast<std::time_t>(seconds - kSecondsBeforeUnixEpoch);
    // localtime_r need not read TZ itself, so a changed zone could go unnoticed without this call.
    tzset();
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr) return false;
    offset = local.tm_gmtoff;
    return true;
}

// The ticks moved by the offset; false when the result leaves the FILETIME range.
bool Shift(std::uint64_t ticks, std::int64_t offsetSeconds, std::uint64_t &shifted) {
    // Ticks are unsigned, so the size of the offset is kept apart from its sign: -18000 s becomes
    // a distance of 180000000000 ticks to subtract.
    const std::uint64_t distance =
        static_cast<std::uint64_t>(offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) *
        kTicksPerSecond;
    if (offsetSeconds < 0) {
        // Tested before subtracting, since an unsigned result below zero would wrap to a huge
        // time.
        if (distance > ticks) return false;
        shifted = ticks - distance;
    } else {
        // Compares with the room left, because the sum itself could wrap.
        if (distance > std::numeric_limits<std::uint64_t>::max() - ticks) return false;
        shifted = ticks + distance;
    }
    return true;
}

// Splits the ticks into whole days since 1601 and a time of day. For example, 116444736000000000
// ticks are 134774 days with no remainder: 1970-01-01, a Thursday, stored as day of week 4.
SYSTEMTIME CalendarFields(std::uint64_t ticks) {
    const sys_days day = kFirstDay + days(static_cast<days::rep>(ticks / kTicksPerDay));
    const year_month_day date(day);
    const std::uint64_t timeOfDay = ticks % kTicksPerDay;
    const std::uint64_t secondOfDay = timeOfDay / kTicksPerSecond;
    SYSTEMTIME fields;
    fields.wYear = static_cast<WORD>(static_cast<int>(date.year()));
    fields.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    fields.wDayOfWeek = static_cast<WORD>(weekday(day).c_encoding());
    fields.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    fields.wHour = static_cast<WORD>(secondOfDay / 3600);
    // Second 3725 of the day gives hour 1, minute 62 % 60 = 2 and second 5.
    fields.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    fields.wSecond = static_cast<WORD>(secondOfDay % 60);
    // Rounds down: 1234567 ticks into a second give 123 ms.
    fields.wMilliseconds = static_cast<WORD>(timeOfDay % kTicksPerSecond / kTicksPerMillisecond);
    return fields;
}

}  // namespace
}  // namespace winapi

using namespace winapi;

namespace winapi {

BOOL FileTimeToLocalFileTime(const FILETIME *fileTime, LPFILETIME localFileTime) {
    if (fileTime == nullptr || localFileTime == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    const std::uint64_t ticks = TicksOf(*fileTime);
    std::int64_t offset = 0;
    std::uint64_t local = 0;
    // The offset must be known before the shift. The result is stored only when both succeed, and
    // the input has been read by then, so both pointers may name the same FILETIME.
    if (!LocalOffsetAt(ticks, offset) || !Shift(ticks, offset, local)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    *localFileTime = FileTimeOf(local);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME *fileTime, LPSYSTEMTIME systemTime) {
    if (fileTime == nullptr || systemTime == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    const std::uint64_t ticks = TicksOf(*fileTime);
    if (ticks > kLargestSystemTime) return FailWith(ERROR_INVALID_PARAMETER);
    *systemTime = CalendarFields(ticks);
    return TRUE;
}

}  // namespace winapi
