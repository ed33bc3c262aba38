// Reading UTF-16 text one unit at a time: white space, ASCII digits and letters, words compared
// without regard to case. Every other unit is just a unit that matches nothing.
//
// White space is the ASCII space, tab, line feed, vertical tab, form feed, carriage return and
// the no-break space (U+00A0).
#pragma once

#include <string_view>

#include <winapi/OleTypes.h>

namespace oleaut {

inline bool IsSpace(OLECHAR unit) {
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == u'\u00A0';
}

inline bool IsDigit(OLECHAR unit) {
    return unit >= u'0' && unit <= u'9';
}

inline int DigitValue(OLECHAR unit) {
    return unit - u'0';
}

// The lower-case form of an ASCII letter; any other unit unchanged.
inline OLECHAR LowerAscii(OLECHAR unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<OLECHAR>(unit - u'A' + u'a') : unit;
}

inline bool IsLetter(OLECHAR unit) {
    OLECHAR lower = LowerAscii(unit);
    return lower >= u'a' && lower <= u'z';
}

inline const OLECHAR *SkipSpaces(const OLECHAR *at) {
    while (IsSpace(*at))
        ++at;
    return at;
}

// Whether the units [begin, end) spell `word` (lower-case ASCII) in any case.
inline bool SameWord(const OLECHAR *begin, const OLECHAR *end, std::string_view word) {
    if (static_cast<std::size_t>(end - begin) != word.size()) return false;
    for (char letter : word) {
        if (LowerAscii(*begin++) != static_cast<OLECHAR>(letter)) return false;
    }
    return true;
}

// The end of the run of letters that starts at `at`.
inline const OLECHAR *WordEnd(const OLECHAR *at) {
    while (IsLetter(*at))
        ++at;
    return at;
}

}  // namespace oleaut
