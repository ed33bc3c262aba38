// Reading a date and a time: each part is read by the form its first units announce; the numbers
// of a date take the first field order in which they make a day of the calendar.
#include <span>

#include <winapi/Kernel32.h>

#include "DateText.h"
#include "TextScan.h"
#include "VariantTime.h"

namespace oleaut {

namespace {

constexpr int kMaxFieldDigits = 4;
constexpr int kMaxSmallFieldDigits = 2;
constexpr int kMaxDateNumbers = 3;
constexpr int kMaxNamedDateNumbers = 2;

constexpr std::string_view kMonthNames[] = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december",
};

// A run of digits: its value and how many digits it has.
struct Field {
    int value;
    int digits;
};

// The numbers of a date in the order written, the separator between them ('/', '-' or ' ' for
// white space, 0 beside a month name) and the month that a name gives (0 for none).
struct WrittenDate {
    Field numbers[kMaxDateNumbers];
    int count;
    OLECHAR separator;
    int namedMonth;
};

enum class Role { Month, Day, Year };

struct FieldOrder {
    Role roles[kMaxDateNumbers];
};

// The orders tried in turn: the locale's month, day, year first.
constexpr FieldOrder kThreeNumberOrders[] = {
    {{Role::Month, Role::Day, Role::Year}},
    {{Role::Day, Role::Month, Role::Year}},
    {{Role::Year, Role::Month, Role::Day}},
    {{Role::Year, Role::Day, Role::Month}},
};
constexpr FieldOrder kTwoNumberOrders[] = {
    {{Role::Month, Role::Day}},
    {{Role::Day, Role::Month}},
    {{Role::Month, Role::Year}},
};
constexpr FieldOrder kNamedMonthOrders[] = {
    {{Role::Day, Role::Year}},
    {{Role::Year, Role::Day}},
};

struct Calendar {
    bool present;
    bool isIso;
    int year;  // in full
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
    return at != nullptr && field->digits <= kMaxSmallFieldDigits ? at : nullptr;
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

// The hour of the day, or -1 when there is none. With a meridiem 12 and 0 are the hour after
// midnight or noon; an hour above 12 keeps its value and the meridiem is ignored.
int HourOfDay(int hour, Meridiem meridiem) {
    if (hour > 23) return -1;
    if (meridiem == Meridiem::None || hour > 12) return hour;
    return hour % 12 + (meridiem == Meridiem::Pm ? 12 : 0);
}

bool IsClockSeparator(OLECHAR unit) {
    return unit == u':' || unit == u'.';
}

// "h:mm" or "h:mm:ss", also with '.' in place of ':' ("5.00", "1.05.02"), each with an optional
// meridiem, or "h" with a meridiem.
const OLECHAR *ReadClock(const OLECHAR *at, Clock *clock) {
    Field hour, minute{}, second{};
    at = ReadSmallField(at, &hour);
    if (at == nullptr) return nullptr;
    OLECHAR separator = *at;
    bool hasMinutes = IsClockSeparator(separator);
    if (hasMinutes) {
        at = ReadSmallField(at + 1, &minute);
        if (at != nullptr && *at == separator) at = ReadSmallField(at + 1, &second);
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

// Whether a time starts at `at`: digits followed by ':', by '.' and a digit, or by a meridiem.
bool IsClockAt(const OLECHAR *at) {
    Field field;
    const OLECHAR *end = ReadField(at, &field);
    if (end == nullptr) return false;
    Meridiem meridiem;
    ReadMeridiem(end, &meridiem);
    return *end == u':' || (*end == u'.' && IsDigit(end[1])) || meridiem != Meridiem::None;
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

// After a month name: numbers, each after a date separator, up to two in all and as long as no
// time begins; null when the date has no number at all.
const OLECHAR *ReadNamedDateNumbers(const OLECHAR *at, WrittenDate *date) {
    while (date->count < kMaxNamedDateNumbers) {
        const OLECHAR *next = SkipDateSeparator(at);
        if (next == nullptr || !IsDigit(*next) || IsClockAt(next)) break;
        at = ReadField(next, &date->numbers[date->count++]);
        if (at == nullptr) return nullptr;
    }
    return date->count > 0 ? at : nullptr;
}

// The month name of a date and the numbers after it: "Dec 16, 2026", "June 2026", "16-Dec-2026"
// (the day read before).
const OLECHAR *ReadNamedMonth(const OLECHAR *at, WrittenDate *date) {
    const OLECHAR *end = WordEnd(at);
    date->namedMonth = MonthOfWord(at, end);
    return date->namedMonth != 0 ? ReadNamedDateNumbers(end, date) : nullptr;
}

// Where the next number of a numeric date starts, after the separator of the date; null when
// the date ends: at another separator, or before a time when the separator is white space.
const OLECHAR *NextDateNumber(const OLECHAR *at, OLECHAR separator) {
    if (separator != u' ') return *at == separator ? at + 1 : nullptr;
    const OLECHAR *next = SkipSpaces(at);
    return next != at && IsDigit(*next) && !IsClockAt(next) ? next : nullptr;
}

// Two or three numbers with '/' or '-' between all of them, or white space: "12/31/2026",
// "2026-12-31", "12 31 2026", "1 2".
const OLECHAR *ReadNumericDate(const OLECHAR *at, WrittenDate *date) {
    date->separator = *at == u'/' || *at == u'-' ? *at : u' ';
    while (date->count < kMaxDateNumbers) {
        const OLECHAR *next = NextDateNumber(at, date->separator);
        if (next == nullptr) break;
        at = ReadField(next, &date->numbers[date->count++]);
        if (at == nullptr) return nullptr;
    }
    return date->count >= 2 ? at : nullptr;
}

std::span<const FieldOrder> OrdersOf(const WrittenDate &date) {
    if (date.namedMonth != 0) return std::span(kNamedMonthOrders);
    if (date.count == kMaxDateNumbers) return std::span(kThreeNumberOrders);
    return std::span(kTwoNumberOrders);
}

int CurrentYear() {
    SYSTEMTIME now;
    winapi::GetLocalTime(&now);
    return now.wYear;
}

// The day that the numbers make in this order: a day or month of one or two digits, a year as
// written (FullYear) or the current one, the first of the month when no number is the day.
bool DayInOrder(const WrittenDate &date, const FieldOrder &order, Calendar *calendar) {
    int year = 0, month = date.namedMonth, day = 1;
    bool hasYear = false;
    for (int i = 0; i < date.count; ++i) {
        const Field &field = date.numbers[i];
        bool isSmall = field.digits <= kMaxSmallFieldDigits;
        switch (order.roles[i]) {
            case Role::Month:
                if (!isSmall) return false;
                month = field.value;
                break;
            case Role::Day:
                if (!isSmall) return false;
                day = field.value;
                break;
            case Role::Year:
                year = isSmall ? FullYear(field.value) : field.value;
                hasYear = true;
                break;
        }
    }
    if (!hasYear) year = CurrentYear();
    if (!IsCalendarDay(year, month, day)) return false;
    bool yearFirst = order.roles[0] == Role::Year && date.count == kMaxDateNumbers;
    *calendar = Calendar{true, yearFirst && date.separator == u'-', year, month, day};
    return true;
}

// The first of the orders in which the numbers make a day; false when none does.
bool ResolveDate(const WrittenDate &date, Calendar *calendar) {
    for (const FieldOrder &order : OrdersOf(date)) {
        if (DayInOrder(date, order, calendar)) return true;
    }
    return false;
}

// A date with a month name before or after its first number, or of numbers only.
const OLECHAR *ReadCalendar(const OLECHAR *at, Calendar *calendar) {
    WrittenDate date{};
    if (IsLetter(*at)) {
        at = ReadNamedMonth(at, &date);
    } else {
        at = ReadField(at, &date.numbers[date.count++]);
        const OLECHAR *next = at != nullptr ? SkipDateSeparator(at) : nullptr;
        if (next != nullptr && IsLetter(*next)) {
            at = ReadNamedMonth(next, &date);
        } else if (at != nullptr) {
            at = ReadNumericDate(at, &date);
        }
    }
    return at != nullptr && ResolveDate(date, calendar) ? at : nullptr;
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

SYSTEMTIME TimeOf(const Calendar &date, const Clock &clock) {
    SYSTEMTIME time{};
    time.wYear = 1899;
    time.wMonth = 12;
    time.wDay = 30;
    if (date.present) {
        time.wYear = static_cast<WORD>(date.year);
        time.wMonth = static_cast<WORD>(date.month);
        time.wDay = static_cast<WORD>(date.day);
    }
    time.wHour = static_cast<WORD>(clock.hour);
    time.wMinute = static_cast<WORD>(clock.minute);
    time.wSecond = static_cast<WORD>(clock.second);
    return time;
}

}  // namespace

HRESULT ParseDate(const OLECHAR *text, ULONG flags, DATE *value) {
    if (text == nullptr) return DISP_E_TYPEMISMATCH;
    Calendar date{};
    Clock clock{};
    const OLECHAR *at = ReadMoment(SkipSpaces(text), &date, &clock);
    if (at == nullptr || *SkipSpaces(at) != 0) return DISP_E_TYPEMISMATCH;
    if ((flags & VAR_TIMEVALUEONLY) != 0) {
        date = Calendar{};
    } else if ((flags & VAR_DATEVALUEONLY) != 0) {
        clock = Clock{};
    }
    SYSTEMTIME time = TimeOf(date, clock);
    if (!SystemTimeToVariantTime(&time, value)) return DISP_E_TYPEMISMATCH;
    return S_OK;
}

}  // namespace oleaut
