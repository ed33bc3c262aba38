// GetLocalTime: the wall clock in the local time zone.
#include <ctime>

#include <winapi/Kernel32.h>

namespace winapi {

void GetLocalTime(LPSYSTEMTIME systemTime) {
    if (systemTime == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // POSIX does not require localtime_r to read the time zone setting itself, so tzset does it
    // first.
    tzset();
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give January 2024.
    systemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
    systemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
    systemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    systemTime->wDay = static_cast<WORD>(local.tm_mday);
    systemTime->wHour = static_cast<WORD>(local.tm_hour);
    systemTime->wMinute = static_cast<WORD>(local.tm_min);
    systemTime->wSecond = static_cast<WORD>(local.tm_sec);
    // The division cuts off: 999999999 nanoseconds give 999, never 1000.
    systemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

}  // namespace winapi
