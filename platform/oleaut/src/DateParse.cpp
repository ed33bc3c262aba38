// Reading a date and a time: each part is read by the form its first units announce.
#include <winapi/Kernel32.h>

#include "DateText.h"
#include "TextScan.h"

namespace oleaut {

namespace {

constexpr int kMaxFieldDigits = 4;
constexpr int kLastTwoDigitYearOf2000s = 29;

constexpr std::string_view kMonthNames[] = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december",
};

// A run of digits: its value and how many digits it has.
struct Field {
    int value;
    int digits;
};

struct Calendar {
    bool present;
    bool isIso;
    Field year;  // no digits when the text has no year
    int month;
    int day;
};

struct Clock {
    int hour;
    int minute;
    int second;
};

enum class Meridiem { None, Am, Pm };

// Up to four digits; null when there are none or more.
const OLECHAR *ReadField(const OLECHAR *at, Field *field) {
    *field = Field{};
    for (; IsDigit(*at); ++at) {
        if (++field->digits > kMaxFieldDigits) return nullptr;
        field->value = field->value * 10 + DigitValue(*at);
    }
    return field->digits > 0 ? at : nullptr;
}

// A field of one or two digits.
const OLECHAR *ReadSmallField(const OLECHAR *at, Field *field) {
    at = ReadField(at, field);
    return at != nullptr && field->digits <= 2 ? at : nullptr;
}

// "AM", "A", "PM" or "P" as a whole word after optional white space; `at` itself when there is
// none.
const OLECHAR *ReadMeridiem(const OLECHAR *at, Meridiem *meridiem) {
    const OLECHAR *word = SkipSpaces(at);
    const OLECHAR *end = WordEnd(word);
    if (SameWord(word, end, "am") || SameWord(word, end, "a")) {
        *meridiem = Meridiem::Am;
    } else if (SameWord(word, end, "pm") || SameWord(word, end, "p")) {
        *meridiem = Meridiem::Pm;
    } else {
        *meridiem = Meridiem::None;
        return at;
    }
    return end;
}

// The hour of the day, or -1 when the hour does not exist on that clock.
int HourOfDay(int hour, Meridiem meridiem) {
    if (meridiem == Meridiem::None) return hour < 24 ? hour : -1;
    if (hour < 1 || hour > 12) return -1;
    return hour % 12 + (meridiem == Meridiem::Pm ? 12 : 0);
}

// "h:mm", "h:mm:ss", each with an optional meridiem, or "h" with a meridiem.
const OLECHAR *ReadClock(const OLECHAR *at, Clock *clock) {
    Field hour, minute{}, second{};
    at = ReadSmallField(at, &hour);
    if (at == nullptr) return nullptr;
    bool hasMinutes = *at == u':';
    if (hasMinutes) {
        at = ReadSmallField(at + 1, &minute);
        if (at != nullptr && *at == u':') at = ReadSmallField(at + 1, &second);
        if (at == nullptr) return nullptr;
    }
    Meridiem meridiem;
    at = ReadMeridiem(at, &meridiem);
    if (!hasMinutes && meridiem == Meridiem::None) return nullptr;
    int hourOfDay = HourOfDay(hour.value, meridiem);
    if (hourOfDay < 0 || minute.value > 59 || second.value > 59) return nullptr;
    *clock = Clock{hourOfDay, minute.value, second.value};
    return at;
}

// Whether a time starts at `at`: digits followed by ':' or a meridiem.
bool IsClockAt(const OLECHAR *at) {
    Field field;
    const OLECHAR *end = ReadField(at, &field);
    if (end == nullptr) return false;
    Meridiem meridiem;
    ReadMeridiem(end, &meridiem);
    return *end == u':' || meridiem != Meridiem::None;
}

// The month that a whole word names, by its name or first three letters; 0 for none.
int MonthOfWord(const OLECHAR *begin, const OLECHAR *end) {
    for (int month = 1; month <= 12; ++month) {
        std::string_view name = kMonthNames[month - 1];
        if (SameWord(begin, end, name) || SameWord(begin, end, name.substr(0, 3))) return month;
    }
    return 0;
}

// White space, or one '/', '-', '.' or ',' with white space around it; null when there is none.
const OLECHAR *SkipDateSeparator(const OLECHAR *at) {
    const OLECHAR *next = SkipSpaces(at);
    if (*next == u'/' || *next == u'-' || *next == u'.' || *next == u',') {
        next = SkipSpaces(next + 1);
    }
    return next != at ? next : nullptr;
}

// After the day of a date with a month name: a separator and the year, unless what follows is a
// time or nothing; `at` itself when there is no year.
const OLECHAR *ReadOptionalYear(const OLECHAR *at, Calendar *date) {
    const OLECHAR *next = SkipDateSeparator(at);
    if (next == nullptr || !IsDigit(*next) || IsClockAt(next)) return at;
    return ReadField(next, &date->year);
}

// "Dec 16, 2026", "December 16 2026", "Dec-16".
const OLECHAR *ReadMonthFirst(const OLECHAR *at, Calendar *date) {
    const OLECHAR *end = WordEnd(at);
    date->month = MonthOfWord(at, end);
    at = date->month != 0 ? SkipDateSeparator(end) : nullptr;
    Field day;
    if (at != nullptr) at = ReadSmallField(at, &day);
    if (at == nullptr) return nullptr;
    date->day = day.value;
    return ReadOptionalYear(at, date);
}

// "16 December 2026", "16-Dec-2026", "16 Dec".
const OLECHAR *ReadDayFirst(const OLECHAR *at, Calendar *date) {
    Field day;
    at = ReadSmallField(at, &day);
    if (at != nullptr) at = SkipDateSeparator(at);
    if (at == nullptr) return nullptr;
    const OLECHAR *end = WordEnd(at);
    date->month = MonthOfWord(at, end);
    if (date->month == 0) return nullptr;
    date->day = day.value;
    return ReadOptionalYear(end, date);
}

// "M/D/Y", "M-D-Y", "M/D", and "Y-M-D" or "Y/M/D" when the first number has 3 or 4 digits.
const OLECHAR *ReadNumericDate(const OLECHAR *at, Calendar *date) {
    Field first, second, third{};
    at = ReadField(at, &first);
    if (at == nullptr || (*at != u'/' && *at != u'-')) return nullptr;
    OLECHAR separator = *at;
    at = ReadSmallField(at + 1, &second);
    if (at == nullptr) return nullptr;
    if (*at == separator && IsDigit(at[1])) at = ReadField(at + 1, &third);
    if (at == nullptr) return nullptr;
    if (first.digits <= 2) {
        *date = Calendar{true, false, third, first.value, second.value};
        return at;
    }
    if (third.digits == 0 || third.digits > 2) return nullptr;
    *date = Calendar{true, separator == u'-', first, second.value, third.value};
    return at;
}

const OLECHAR *ReadCalendar(const OLECHAR *at, Calendar *date) {
    date->present = true;
    if (IsLetter(*at)) return ReadMonthFirst(at, date);
    Field field;
    const OLECHAR *end = ReadField(at, &field);
    if (end == nullptr) return nullptr;
    const OLECHAR *next = SkipDateSeparator(end);
    if (next != nullptr && IsLetter(*next)) return ReadDayFirst(at, date);
    return ReadNumericDate(at, date);
}

// A time and maybe a date after it, or a date and maybe a time after it; white space between
// them, or 'T' after an ISO date.
const OLECHAR *ReadMoment(const OLECHAR *at, Calendar *date, Clock *clock) {
    if (const OLECHAR *afterClock = ReadClock(at, clock)) {
        const OLECHAR *next = SkipSpaces(afterClock);
        if (next == afterClock || *next == 0) return afterClock;
        return ReadCalendar(next, date);
    }
    at = ReadCalendar(at, date);
    if (at == nullptr) return nullptr;
    const OLECHAR *next = SkipSpaces(at);
    if (next == at && date->isIso && LowerAscii(*at) == u't') next = at + 1;
    if (next == at || *next == 0) return at;
    return ReadClock(next, clock);
}

int FullYear(const Field &year) {
    if (year.digits == 0) {
        SYSTEMTIME now;
        winapi::GetLocalTime(&now);
        return now.wYear;
    }
    if (year.digits > 2) return year.value;
    return year.value + (year.value <= kLastTwoDigitYearOf2000s ? 2000 : 1900);
}

SYSTEMTIME TimeOf(const Calendar &date, const Clock &clock) {
    SYSTEMTIME time{};
    time.wYear = 1899;
    time.wMonth = 12;
    time.wDay = 30;
    if (date.present) {
        time.wYear = static_cast<WORD>(FullYear(date.year));
        time.wMonth = static_cast<WORD>(date.month);
        time.wDay = static_cast<WORD>(date.day);
    }
    time.wHour = static_cast<WORD>(clock.hour);
    time.wMinute = static_cast<WORD>(clock.minute);
    time.wSecond = static_cast<WORD>(clock.second);
    return time;
}

}  // namespace

HRESULT ParseDate(const OLECHAR *text, DATE *value) {
    if (text == nullptr) return DISP_E_TYPEMISMATCH;
    Calendar date{};
    Clock clock{};
    const OLECHAR *at = ReadMoment(SkipSpaces(text), &date, &clock);
    if (at == nullptr || *SkipSpaces(at) != 0) return DISP_E_TYPEMISMATCH;
    SYSTEMTIME time = TimeOf(date, clock);
    if (!SystemTimeToVariantTime(&time, value)) return DISP_E_TYPEMISMATCH;
    return S_OK;
}

}  // namespace oleaut
