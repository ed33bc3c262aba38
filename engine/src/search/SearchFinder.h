// Finds whole matches of a pattern among the starts of one block whose whole pattern lies in the
// block: two byte tests sift the starts, 64 at a time where SSE2 is there, and each start that
// passes is compared in full by the pattern's own rules.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "SearchByteFilter.h"
#include "SearchPattern.h"
#include "SearchSieve.h"

namespace search {

// Zeros are common in files and sift poorly, and numbers and UTF-16 units often begin or end in
// them: the tests go to the bytes nearest the pattern's ends, up to this far in, that can be other
// than zero.
constexpr std::int32_t kZerosPassed = 8;

inline ByteTest LastTest(const Pattern &pattern) {
    const std::int32_t lowest = std::max(0, pattern.length - 1 - kZerosPassed);
    for (std::int32_t i = pattern.length - 1; i > lowest; --i) {
        const ByteTest test = TestAt(pattern, i);
        if (!test.AdmitsOnlyZero()) return test;
    }
    return TestAt(pattern, lowest);
}

// The other test, before `last` where the pattern has room.
inline ByteTest FirstTest(const Pattern &pattern, std::int32_t last) {
    const std::int32_t highest = std::max(0, std::min(last - 1, kZerosPassed));
    for (std::int32_t i = 0; i < highest; ++i) {
        const ByteTest test = TestAt(pattern, i);
        if (!test.AdmitsOnlyZero()) return test;
    }
    return TestAt(pattern, highest);
}

class Finder {
public:
    explicit Finder(const Pattern &pattern)
        : m_pattern(pattern),
          m_second(LastTest(pattern)),
          m_first(FirstTest(pattern, m_second.offset)) {}

    // The lowest start in [from, to] where the whole pattern matches, or -1.
    std::int32_t First(const unsigned char *block, std::int32_t from, std::int32_t to) const {
        std::int32_t s = from;
#if defined(__SSE2__)
        const Sieve sieve(m_first, m_second);
        for (; s + 63 <= to; s += 64) {
            for (std::uint64_t bits = sieve.Candidates64(block + s); bits != 0; bits &= bits - 1) {
                const std::int32_t at = s + std::countr_zero(bits);
                if (m_pattern.MatchesWhole(block + at)) return at;
            }
        }
#endif
        for (; s <= to; ++s) {
            if (Passes(block + s) && m_pattern.MatchesWhole(block + s)) return s;
        }
        return -1;
    }

    // The highest start in [from, to] where the whole pattern matches, or -1.
    std::int32_t Last(const unsigned char *block, std::int32_t from, std::int32_t to) const {
        std::int32_t s = to;
#if defined(__SSE2__)
        const Sieve sieve(m_first, m_second);
        for (; s - 63 >= from; s -= 64) {
            const std::int32_t base = s - 63;
            for (std::uint64_t bits = sieve.Candidates64(block + base); bits != 0;) {
                const int highest = 63 - std::countl_zero(bits);
                if (m_pattern.MatchesWhole(block + base + highest)) return base + highest;
                bits &= ~(std::uint64_t{1} << highest);
            }
        }
#endif
        for (; s >= from; --s) {
            if (Passes(block + s) && m_pattern.MatchesWhole(block + s)) return s;
        }
        return -1;
    }

private:
    bool Passes(const unsigned char *start) const {
        return m_first.Passes(start) && m_second.Passes(start);
    }

    const Pattern &m_pattern;
    ByteTest m_second;  // before m_first: the first test's index depends on it
    ByteTest m_first;
};

}  // namespace search
