// SYSTEMTIME: calendar date and time of day in fields, with its published 16-byte layout.
#pragma once

#include <winapi/Types.h>

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;      // 1 = January
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME *;

static_assert(sizeof(SYSTEMTIME) == 16);
