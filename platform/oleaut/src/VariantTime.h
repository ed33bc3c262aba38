// The range of DATE values (the years 100 to 9999) and the calendar rules that dates read from
// fields and from text share.
#pragma once

#include <winapi/OleTypes.h>

namespace oleaut {

// Whether `days` names a moment from 100-01-01 00:00:00 to 9999-12-31 23:59:59.999...
// Days before 1899-12-30 are negative, their fraction counting forward from the day's start.
bool IsValidDate(DATE days);

// A year as written: one of 0-29 is 2000-2029, one of 30-99 is 1930-1999, any other is itself.
int FullYear(int year);

// Whether the day exists in the month (1-12) of the full year.
bool IsCalendarDay(int year, int month, int day);

}  // namespace oleaut
