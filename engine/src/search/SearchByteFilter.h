// What a match of a pattern can hold at one pattern byte, as a test of one file byte:
// (byte | loose) == value admits the byte itself and, for a byte of a folded letter, the byte of
// its upper case; a value that lacks a bit of `loose` admits no byte at all.
#pragma once

#include <cstdint>

#include "SearchPattern.h"

namespace search {

struct ByteTest {
    std::int32_t offset = 0;  // the pattern index
    unsigned char value = 0;
    unsigned char loose = 0;

    bool Passes(const unsigned char *start) const { return (start[offset] | loose) == value; }
    bool AdmitsOnlyZero() const { return value == 0 && loose == 0; }
};

// The test that admits `count` bytes, 0 to 2: `first` and `second`, and a few more when the two
// differ in more than one bit.
inline ByteTest TestOf(std::int32_t offset, int count, unsigned first, unsigned second) {
    if (count == 0) return {offset, 0, 0xFF};
    const auto loose = static_cast<unsigned char>(count == 1 ? 0 : (first ^ second) & 0xFF);
    return {offset, static_cast<unsigned char>(first | loose), loose};
}

// The pattern index where the compare unit holding index i begins.
inline std::int32_t UnitStart(const Pattern &pattern, std::int32_t i) {
    std::int32_t k = 0;
    while (k + pattern.StepAt(k) <= i)
        k += pattern.StepAt(k);
    return k;
}

// The test for pattern index i. A folded text unit matches itself unless it is A-Z, and its upper
// case when it is a-z; the test takes the byte of those units that lies at i.
inline ByteTest TestAt(const Pattern &pattern, std::int32_t i) {
    if (pattern.mask == nullptr || pattern.mask[i] == 0 || pattern.matchCase) {
        return TestOf(i, 1, pattern.bytes[i], 0);
    }
    const std::int32_t unit = UnitStart(pattern, i);
    const unsigned folded = pattern.unitWidth == 1
                                ? pattern.bytes[unit]
                                : pattern.bytes[unit] | (unsigned{pattern.bytes[unit + 1]} << 8);
    // The file's first byte of a UTF-16 unit is its low byte, or its high byte when swapped.
    const bool highByte = pattern.unitWidth == 2 && (i == unit) == pattern.swap;
    const unsigned shift = highByte ? 8 : 0;
    const unsigned itself = (folded >> shift) & 0xFF;
    if (folded >= 'a' && folded <= 'z')
        return TestOf(i, 2, itself, ((folded - 32) >> shift) & 0xFF);
    return TestOf(i, (folded >= 'A' && folded <= 'Z') ? 0 : 1, itself, 0);
}

}  // namespace search
