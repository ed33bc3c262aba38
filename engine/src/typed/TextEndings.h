// The units that can end a terminated text, and finding the first of them among stored units.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "TreskCores.h"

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

// The index of the first of `count` bytes that can end the text, or `count`. Every unit that
// ends a text is 13 or less: 16 bytes at a time are sifted for such small bytes first.
[[gnu::always_inline]] inline std::int32_t FindEndingByte(const unsigned char *bytes,
                                                          std::int32_t count,
                                                          const Endings &endings) {
    std::int32_t at = 0;
#if defined(__SSE2__)
    const __m128i largest = _mm_set1_epi8(kCarriageReturn);
    for (; at + 16 <= count; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
        int small = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chunk, largest), chunk));
        for (; small != 0; small &= small - 1) {
            const std::int32_t found = at + __builtin_ctz(small);
            if (endings.Ends(bytes[found])) return found;
        }
    }
#endif
    for (; at < count; ++at) {
        if (endings.Ends(bytes[at])) return at;
    }
    return count;
}

// The index of the first of `count` stored units that can end the text, or `count`.
template <typename Unit>
[[gnu::always_inline]] inline std::int32_t FindEnding(const unsigned char *stored,
                                                      std::int32_t count, bool reversed,
                                                      const Endings &endings) {
    if constexpr (sizeof(Unit) == 1) {
        return endings.lineBreak || endings.zero ? FindEndingByte(stored, count, endings) : count;
    } else {
        std::int32_t at = 0;
        while (at < count && !endings.Ends(UnitAt<Unit>(stored, at, reversed)))
            ++at;
        return at;
    }
}

}  // namespace text
