// A search pattern: its bytes and, for texts and VARIANT strings, a compare mask that marks the
// bytes of text units, which compare by the text rules (case folding of A-Z unless matching case).
// The mask marks whole units only: each of its runs is a multiple of the unit width long.
#pragma once

#include <cstdint>
#include <cstring>

#include "Scratch.h"

namespace search {

constexpr std::int32_t kNotFound = INT32_MIN;

constexpr unsigned Fold(unsigned unit) {
    return (unit >= 'A' && unit <= 'Z') ? unit + 32 : unit;
}

struct Pattern {
    const unsigned char *bytes = nullptr;
    std::int32_t length = 0;
    const unsigned char *mask = nullptr;  // null: every byte compares exactly
    std::int32_t unitWidth = 1;           // bytes of a text unit: 1 or 2
    bool matchCase = false;
    bool swap = false;  // text units are stored big-endian

    scratch::Buffer ownBytes;  // a prepared copy, when the caller's bytes needed changing
    scratch::Buffer ownMask;

    // Bytes of the comparison that begins at pattern index k.
    std::int32_t StepAt(std::int32_t k) const {
        return (mask != nullptr && mask[k] != 0) ? unitWidth : 1;
    }

    // Compares the file bytes at `file` with the pattern bytes from index k, StepAt(k) of them.
    bool Matches(const unsigned char *file, std::int32_t k) const {
        if (mask == nullptr || mask[k] == 0) return file[0] == bytes[k];
        if (unitWidth == 1) return (matchCase ? file[0] : Fold(file[0])) == bytes[k];
        if (matchCase) return file[0] == bytes[k] && file[1] == bytes[k + 1];
        const unsigned first = file[0];
        const unsigned second = file[1];
        const unsigned stored = swap ? (first << 8) | second : first | (second << 8);
        return Fold(stored) == (bytes[k] | (unsigned{bytes[k + 1]} << 8));
    }

    // Compares the file bytes at `file` with the whole pattern.
    bool MatchesWhole(const unsigned char *file) const {
        if (mask == nullptr) return std::memcmp(file, bytes, static_cast<std::size_t>(length)) == 0;
        for (std::int32_t k = 0; k < length; k += StepAt(k)) {
            if (!Matches(file + k, k)) return false;
        }
        return true;
    }
};

}  // namespace search
