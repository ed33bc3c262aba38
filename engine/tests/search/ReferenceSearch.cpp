/*
 * Computes the expected result of a search by brute force. The Add methods turn bytes, numbers and
 * text into one row of units; Find narrows the query to inclusive bounds, then steps through the
 * offsets from the starting side and compares the units at each. A pattern's bigEndian must be set
 * before AddNumber, which fixes the byte order as it stores, while UTF-16 units and matchCase are
 * interpreted only during the comparison.
 */
#include "ReferenceSearch.h"

#include <algorithm>

namespace reference {
namespace {

// Folds ASCII letters only; an accented letter equals nothing but itself, even when case is
// ignored.
std::uint16_t Fold(std::uint16_t unit) {
    return (unit >= 'A' && unit <= 'Z') ? static_cast<std::uint16_t>(unit + ('a' - 'A')) : unit;
}

bool SameText(std::uint16_t fileUnit, std::uint16_t patternUnit, bool matchCase) {
    return matchCase ? fileUnit == patternUnit : Fold(fileUnit) == Fold(patternUnit);
}

std::uint16_t UnitAt(const std::uint8_t *at, bool bigEndian) {
    return bigEndian ? static_cast<std::uint16_t>(at[0] << 8 | at[1])
                     : static_cast<std::uint16_t>(at[1] << 8 | at[0]);
}

// Whether the units match the bytes from `at` on; the caller keeps them within the file.
bool UnitsMatch(const std::uint8_t *at, const Pattern &pattern) {
    const Unit *const end = pattern.units.data() + pattern.units.size();
    for (const Unit *unit = pattern.units.data(); unit != end; ++unit) {
        switch (unit->rule) {
            case Rule::Byte:
                if (*at != unit->value) return false;
                at += 1;
                break;
            case Rule::Text8:
                if (!SameText(*at, unit->value, pattern.matchCase)) return false;
                at += 1;
                break;
            case Rule::Text16:
                if (!SameText(UnitAt(at, pattern.bigEndian), unit->value, pattern.matchCase)) {
                    return false;
                }
                at += 2;
                break;
        }
    }
    return true;
}

// The highest byte of the window and its lowest, after the defaults are resolved; an empty window
// when the start lies at or beyond the end of the file.
struct Bounds {
    std::int64_t lowest = 0;
    std::int64_t highest = -1;
};

// With 10 bytes, reverse, start 0 and range 4, the start becomes 9 and the window {6, 9}. A range
// of 0 gives an empty window, a negative one reaches to the end of the file on the search's side.
Bounds WindowOf(std::int64_t size, const Query &query) {
    std::int64_t start = query.startingPosition;
    if (start < 0) {
        // A current position of 0 stays 0 even in reverse; only an explicit start of 0 means the
        // last byte.
        start = query.currentPosition;
    } else if (query.reverse && start == 0) {
        // In an empty file this gives -1, which passes the check below and still ends as the empty
        // window {0, -1}.
        start = size - 1;
    }
    if (start >= size) return {};
    const std::int64_t available = query.reverse ? start + 1 : size - start;
    const std::int64_t window =
        query.range < 0 ? available : std::min<std::int64_t>(query.range, available);
    if (query.reverse) return {start - window + 1, start};
    return {start, start + window - 1};
}

}  // namespace

std::int64_t Pattern::Length() const {
    std::int64_t length = 0;
    for (const Unit &unit : units)
        length += unit.rule == Rule::Text16 ? 2 : 1;
    return length;
}

void Pattern::AddBytes(const Bytes &bytes) {
    for (const std::uint8_t byte : bytes)
        units.push_back({Rule::Byte, byte});
}

// 0x1234 with width 2 is stored as 12 34 when bigEndian is set, otherwise as 34 12.
void Pattern::AddNumber(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        units.push_back({Rule::Byte, static_cast<std::uint16_t>((value >> shift) & 0xFF)});
    }
}

void Pattern::AddRaw(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        units.push_back({Rule::Byte, static_cast<std::uint16_t>((value >> (8 * i)) & 0xFF)});
}

void Pattern::AddText8(const std::string &text) {
    for (const char c : text)
        units.push_back({Rule::Text8, static_cast<std::uint8_t>(c)});
}

void Pattern::AddText16(const std::u16string &text) {
    for (const char16_t c : text)
        units.push_back({Rule::Text16, static_cast<std::uint16_t>(c)});
}

std::int32_t Find(const Bytes &file, const Pattern &pattern, const Query &query) {
    const Bounds bounds = WindowOf(static_cast<std::int64_t>(file.size()), query);
    const std::int64_t window = bounds.highest - bounds.lowest + 1;
    const std::int64_t block = std::min(window, kBlock);
    const std::int64_t length = pattern.Length();
    if (!query.reverse) {
        // Applies even where the window could hold the pattern: once the window exceeds kBlock,
        // the block sets the limit.
        if (length > block) return kNotFound;
        for (std::int64_t m = bounds.lowest; m + length - 1 <= bounds.highest; ++m) {
            if (UnitsMatch(file.data() + m, pattern)) return static_cast<std::int32_t>(m);
        }
        return kNotFound;
    }
    // The extra byte counts only in windows larger than kBlock; in smaller ones the loop condition
    // already rejects a pattern one byte longer than the window.
    if (length > block + 1) return kNotFound;
    for (std::int64_t e = bounds.highest; e - length + 1 >= bounds.lowest; --e) {
        if (UnitsMatch(file.data() + e - length + 1, pattern))
            return static_cast<std::int32_t>(e - length + 1);
    }
    return kNotFound;
}

std::uint16_t OtherCase(std::uint16_t unit) {
    if (unit >= 'A' && unit <= 'Z') return static_cast<std::uint16_t>(unit + ('a' - 'A'));
    if (unit >= 'a' && unit <= 'z') return static_cast<std::uint16_t>(unit - ('a' - 'A'));
    return unit;
}

}  // namespace reference
