// DATE values as English (United States) text.
//
// Written: "M/D/Y h:mm:ss AM" or "PM" (12-hour clock, the year without leading zeros, the time
// rounded to the second); the date alone when the time is midnight; the time alone when the day
// is 30 December 1899 (day 0): so 0 is "12:00:00 AM". VAR_DATEVALUEONLY shows only the date (day
// 0 too), VAR_TIMEVALUEONLY only the time (midnight too).
//
// Read, with white space (TextScan.h) around and between the parts (case does not matter):
// - a date, a time, a date followed by a time, or a time followed by a date;
// - dates of numbers: two or three with '/' or '-' between all of them, or white space
//   ("12/31/2026", "2026-12-31", "12 31 2026", "1 2"); the numbers take the first of the orders
//   M D Y, D M Y, Y M D, Y D M (of two: M D, D M, M Y) in which they make a day of the calendar,
//   so "13/1/2026" is 13 January; 'T' may stand before the time of a Y-M-D date;
// - dates with a month name or its first three letters before the day ("Dec 16, 2026",
//   "December 16 2026") or after it ("16 December 2026", "16-Dec-2026"), between the parts
//   white space, or one '/', '-', '.' or ',' with white space around it; a lone number that
//   cannot be the day is the year, on the first of the month ("June 2026", "Jan 35");
// - without a year ("12/16", "Dec 16") the current year (local time); days and months have one
//   or two digits; years of one or two digits follow FullYear (VariantTime.h), of three or four
//   digits are as written; the date must exist between the years 100 and 9999;
// - times: "h:mm", "h:mm:ss", also with '.' for ':' ("5.00 PM", "1.05.02"), each with an
//   optional "AM"/"PM" (or "A"/"P"), and "h AM"; hours 0-23; with AM/PM 12 and 0 are the hour
//   after midnight or noon, an hour above 12 keeps its value; a time alone is on day 0.
// VAR_TIMEVALUEONLY keeps only the time (on day 0), VAR_DATEVALUEONLY only the day (at midnight);
// with both, only the time. Anything else is DISP_E_TYPEMISMATCH.
#pragma once

#include <winapi/OleTypes.h>

#include "ShortText.h"

namespace oleaut {

// DISP_E_OVERFLOW for a value outside the years 100 to 9999, or not a number.
HRESULT DateText(DATE value, ULONG flags, ShortText *text);
// `value` is written only on success.
HRESULT ParseDate(const OLECHAR *text, ULONG flags, DATE *value);

}  // namespace oleaut
