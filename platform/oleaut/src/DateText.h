// DATE values as English (United States) text.
//
// Written: "M/D/YYYY h:mm:ss AM" or "PM" (12-hour clock, the year in four digits, the time
// rounded to the second); the date alone when the time is midnight; the time alone when the day
// is 30 December 1899 (day 0): so 0 is "12:00:00 AM".
//
// Read, with white space around and between the parts (case does not matter):
// - a date, a time, a date followed by a time, or a time followed by a date;
// - dates: "M/D/Y" or "M-D-Y"; "Y-M-D" or "Y/M/D" when the first number has three or four digits
//   (ISO, also with 'T' before the time); a month name or its first three letters before the day
//   ("Dec 16, 2026", "December 16 2026") or after it ("16 December 2026", "16-Dec-2026"); between
//   the parts white space, or one '/', '-', '.' or ',' with white space around it;
//   without a year ("12/16", "Dec 16") the current year (local time);
// - years of one or two digits: 00-29 are 2000-2029, 30-99 are 1930-1999; years of three or four
//   digits as written; the date must exist between the years 100 and 9999;
// - times: "h:mm", "h:mm:ss", each with an optional "AM"/"PM" (or "A"/"P"), and "h AM"; hours
//   0-23, or 1-12 with AM/PM; a time alone is on day 0.
// Anything else is DISP_E_TYPEMISMATCH.
#pragma once

#include <winapi/OleTypes.h>

#include "ShortText.h"

namespace oleaut {

// DISP_E_OVERFLOW for a value outside the years 100 to 9999, or not a number.
HRESULT DateText(DATE value, ShortText *text);
HRESULT ParseDate(const OLECHAR *text, DATE *value);

}  // namespace oleaut
