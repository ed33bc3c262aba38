// The range of DATE values: the years 100 to 9999.
#pragma once

#include <winapi/OleTypes.h>

namespace oleaut {

// Whether `days` names a moment from 100-01-01 00:00:00 to 9999-12-31 23:59:59.999...
// Days before 1899-12-30 are negative, their fraction counting forward from the day's start.
bool IsValidDate(DATE days);

}  // namespace oleaut
