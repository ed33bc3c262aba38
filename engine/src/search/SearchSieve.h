// Two byte tests of a pattern applied to 64 consecutive starts at once with SSE2.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

#include "SearchByteFilter.h"

namespace search {

class Sieve {
public:
    Sieve(const ByteTest &first, const ByteTest &second)
        : m_firstOffset(first.offset),
          m_secondOffset(second.offset),
          m_firstLoose(_mm_set1_epi8(static_cast<char>(first.loose))),
          m_firstValue(_mm_set1_epi8(static_cast<char>(first.value))),
          m_secondLoose(_mm_set1_epi8(static_cast<char>(second.loose))),
          m_secondValue(_mm_set1_epi8(static_cast<char>(second.value))) {}

    // Bit b set when the start at `starts` + b passes both tests; reads 64 bytes from
    // `starts` + each test's offset on.
    std::uint64_t Candidates64(const unsigned char *starts) const {
        const __m128i a = Passing16(starts);
        const __m128i b = Passing16(starts + 16);
        const __m128i c = Passing16(starts + 32);
        const __m128i d = Passing16(starts + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) return 0;
        return Bits(a) | (Bits(b) << 16) | (Bits(c) << 32) | (Bits(d) << 48);
    }

private:
    // 0xFF in lane b when the start at `starts` + b passes both tests.
    __m128i Passing16(const unsigned char *starts) const {
        const __m128i first = Sift(starts + m_firstOffset, m_firstLoose, m_firstValue);
        const __m128i second = Sift(starts + m_secondOffset, m_secondLoose, m_secondValue);
        return _mm_and_si128(first, second);
    }

    static std::uint64_t Bits(__m128i lanes) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(lanes)));
    }

    static __m128i Sift(const unsigned char *bytes, __m128i loose, __m128i value) {
        const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
        return _mm_cmpeq_epi8(_mm_or_si128(loaded, loose), value);
    }

    std::int32_t m_firstOffset;
    std::int32_t m_secondOffset;
    __m128i m_firstLoose;
    __m128i m_firstValue;
    __m128i m_secondLoose;
    __m128i m_secondValue;
};

}  // namespace search

#endif
