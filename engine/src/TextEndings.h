// The units that can end a terminated text, and finding the first of them among stored units.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <tresk/Tresk.h>

#include "TextUnits.h"

namespace text {

struct Endings {
    explicit Endings(std::int32_t Format)
        : zero((Format & ZVX_TEXT_NULLTERM) != 0), lineBreak((Format & ZVX_TEXT_CRLFTERM) != 0) {}

    bool zero;       // a zero unit ends the text
    bool lineBreak;  // a line feed, or a carriage return with or without one, ends the text

    bool Ends(int unit) const {
        return (zero && unit == kZero) ||
               (lineBreak && (unit == kLineFeed || unit == kCarriageReturn));
    }
};

// The unit at index `at` of stored units, in memory order.
template <typename Unit>
int UnitAt(const unsigned char *stored, std::int32_t at, bool reversed) {
    Unit unit;
    tresk_window::CopyElements<Unit>(&unit, stored + at * std::int32_t{sizeof(Unit)}, 1, reversed);
    return static_cast<int>(unit);
}

// The index of the first of `count` bytes equal to a, b or c, or `count`.
[[gnu::always_inline]] inline std::int32_t FindFirstOf(const unsigned char *bytes,
                                                       std::int32_t count, unsigned char a,
                                                       unsigned char b, unsigned char c) {
    std::int32_t at = 0;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
    const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
    const __m128i wantC = _mm_set1_epi8(static_cast<char>(c));
    for (; at + 16 <= count; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, wantA), _mm_cmpeq_epi8(chunk, wantB)),
                         _mm_cmpeq_epi8(chunk, wantC));
        if (const int mask = _mm_movemask_epi8(hits); mask != 0) return at + __builtin_ctz(mask);
    }
#endif
    for (; at < count; ++at) {
        if (bytes[at] == a || bytes[at] == b || bytes[at] == c) return at;
    }
    return count;
}

// The index of the first of `count` stored units that can end the text, or `count`.
template <typename Unit>
[[gnu::always_inline]] inline std::int32_t FindEnding(const unsigned char *stored,
                                                      std::int32_t count, bool reversed,
                                                      const Endings &endings) {
    if constexpr (sizeof(Unit) == 1) {
        if (!endings.lineBreak && !endings.zero) return count;
        const unsigned char first = endings.lineBreak ? kLineFeed : kZero;
        const unsigned char second = endings.lineBreak ? kCarriageReturn : kZero;
        const unsigned char third = endings.zero ? kZero : kLineFeed;
        return FindFirstOf(stored, count, first, second, third);
    } else {
        std::int32_t at = 0;
        while (at < count && !endings.Ends(UnitAt<Unit>(stored, at, reversed)))
            ++at;
        return at;
    }
}

}  // namespace text
