/*
 * Splits a DATE into calendar fields, decides from the flags and those fields whether day, clock
 * or both appear, then appends them in that order. The output is reset only after the conversion
 * succeeds, so a failure leaves the caller's text untouched.
 */
#include <charconv>

#include "DateText.h"

namespace oleaut {

namespace {

constexpr WORD kDayZeroYear = 1899;
constexpr WORD kDayZeroMonth = 12;
constexpr WORD kDayZeroDay = 30;

// Pads with zeros up to `minimumDigits`, so 5 with a minimum of 2 gives "05"; the buffer has room
// for any WORD, five digits at most.
void AppendNumber(unsigned value, int minimumDigits, ShortText &text) {
    char digits[8];
    char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto written = static_cast<int>(end - digits); written < minimumDigits; ++written)
        text.Append('0');
    text.Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void AppendCalendarDay(const SYSTEMTIME &time, ShortText &text) {
    AppendNumber(time.wMonth, 1, text);
    text.Append('/');
    AppendNumber(time.wDay, 1, text);
    text.Append('/');
    AppendNumber(time.wYear, 1, text);
}

void AppendClock(const SYSTEMTIME &time, ShortText &text) {
    // Hours 0 and 12 both leave 0, shown as 12; 13 leaves 1.
    unsigned hour = time.wHour % 12;
    AppendNumber(hour == 0 ? 12 : hour, 1, text);
    text.Append(':');
    AppendNumber(time.wMinute, 2, text);
    text.Append(':');
    AppendNumber(time.wSecond, 2, text);
    text.Append(time.wHour < 12 ? " AM" : " PM");
}

}  // namespace

HRESULT DateText(DATE value, ULONG flags, ShortText *text) {
    SYSTEMTIME time;
    if (!VariantTimeToSystemTime(value, &time)) return DISP_E_OVERFLOW;
    bool isDayZero =
        time.wYear == kDayZeroYear && time.wMonth == kDayZeroMonth && time.wDay == kDayZeroDay;
    bool isMidnight = time.wHour == 0 && time.wMinute == 0 && time.wSecond == 0;
    bool timeOnly = (flags & VAR_TIMEVALUEONLY) != 0;
    // With both flags set, the time wins.
    bool dateOnly = !timeOnly && (flags & VAR_DATEVALUEONLY) != 0;
    bool showDay = !timeOnly && (dateOnly || !isDayZero);
    // Some part is always shown: without flags, 0.0 hides its day, so the clock appears even at
    // midnight, while 1.0 gives "12/31/1899" alone.
    bool showClock = timeOnly || (!dateOnly && (!showDay || !isMidnight));
    *text = ShortText{};
    if (showDay) AppendCalendarDay(time, *text);
    if (showDay && showClock) text->Append(' ');
    if (showClock) AppendClock(time, *text);
    return S_OK;
}

}  // namespace oleaut
