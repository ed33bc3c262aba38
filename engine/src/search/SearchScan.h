// The scans of a search window: every byte is a candidate start, a failed partial match restarts
// one byte after (forward) or before (reverse) where it began, and a partial match carries its
// state into the next block. While no partial match is under way, the starts whose whole match
// lies in the block go to the block finder, which finds the same results without reading; the
// byte loop takes the starts near the block's edge. Between candidates it jumps to the next byte
// that can begin (forward) or end (reverse) a match. `read(offset, length, &got)` loads a block
// into `block` and returns 0 or a failure.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "SearchFinder.h"
#include "SearchPattern.h"

namespace search {

template <typename Reader>
std::int64_t ScanForward(const Pattern &pattern, std::int64_t start, std::int64_t window,
                         const unsigned char *block, std::int32_t blockSize, Reader read) {
    const std::int32_t length = pattern.length;
    const std::int64_t lastByte = start + window - 1;
    std::int64_t blockStart = start;
    std::int32_t k = 0;
    bool started = false;
    std::int64_t matchStart = 0;
    const Finder finder(pattern);
    const bool exactFirst = pattern.mask == nullptr || pattern.mask[0] == 0;
    const unsigned char first = pattern.bytes[0];
    for (;;) {
        if (blockStart > lastByte) return kNotFound;
        const auto asked =
            static_cast<std::int32_t>(std::min<std::int64_t>(blockSize, lastByte - blockStart + 1));
        std::int32_t n = 0;
        if (const std::int32_t failure = read(blockStart, asked, &n); failure < 0) {
            return failure;
        }
        if (n < length - k) return kNotFound;
        std::int64_t next = -1;
        for (std::int32_t j = 0; j < n;) {
            if (!started && j <= n - length) {  // starts whose whole match lies in the block
                const std::int32_t found = finder.First(block, j, n - length);
                if (found >= 0) return blockStart + found;
                j = n - length + 1;
                continue;
            }
            const std::int32_t step = pattern.StepAt(k);
            if (j + step > n) {  // the unit continues in the next block
                n = j;
                break;
            }
            if (pattern.Matches(block + j, k)) {
                if (!started) {
                    started = true;
                    matchStart = blockStart + j;
                }
                j += step;
                k += step;
                if (k >= length) return matchStart;
            } else if (started) {
                started = false;
                k = 0;
                const std::int64_t restart = matchStart + 1;
                if (restart >= blockStart && restart < blockStart + n) {
                    j = static_cast<std::int32_t>(restart - blockStart);
                } else {
                    next = restart;
                    break;
                }
            } else if (exactFirst) {  // skip straight to the next byte that can begin a match
                const void *found = std::memchr(block + j + 1, first, n - j - 1);
                j = found != nullptr ? static_cast<std::int32_t>(
                                           static_cast<const unsigned char *>(found) - block)
                                     : n;
            } else {
                ++j;
            }
        }
        blockStart = next >= 0 ? next : blockStart + n;
    }
}

template <typename Reader>
std::int64_t ScanReverse(const Pattern &pattern, std::int64_t start, std::int64_t window,
                         const unsigned char *block, std::int32_t blockSize, Reader read) {
    const std::int32_t length = pattern.length;
    const std::int64_t lowest = start - window + 1;
    std::int64_t blockStart = start - blockSize + 1;
    std::int32_t k = length - 1;
    bool started = false;
    std::int64_t matchEnd = 0;
    const Finder finder(pattern);
    const bool exactLast = pattern.mask == nullptr || pattern.mask[length - 1] == 0;
    const unsigned char last = pattern.bytes[length - 1];
    for (;;) {
        std::int64_t asked = blockSize;
        if (blockStart < lowest) {
            asked -= lowest - blockStart;
            blockStart = lowest;
        }
        if (asked <= 0) return kNotFound;
        std::int32_t n = 0;
        if (const std::int32_t failure = read(blockStart, static_cast<std::int32_t>(asked), &n);
            failure < 0) {
            return failure;
        }
        if (n < k) return kNotFound;
        std::int64_t next = blockStart - blockSize;
        for (std::int32_t j = n - 1; j >= 0;) {
            if (!started && j >= length - 1) {  // ends whose whole match lies in the block
                const std::int32_t found = finder.Last(block, 0, j - length + 1);
                if (found >= 0) return blockStart + found;
                j = length - 2;
                continue;
            }
            const std::int32_t step = pattern.StepAt(k);
            if (j - step + 1 < 0) {                          // the unit begins in the block below
                if (blockStart <= lowest) return kNotFound;  // and the window has no byte there
                next = blockStart + 1 - blockSize;
                break;
            }
            if (pattern.Matches(block + j - step + 1, k - step + 1)) {
                if (!started) {
                    started = true;
                    matchEnd = blockStart + j;
                }
                j -= step;
                k -= step;
                if (k < 0) return matchEnd - length + 1;
            } else if (started) {
                started = false;
                k = length - 1;
                if (matchEnd < blockStart + n) {
                    j = static_cast<std::int32_t>(matchEnd - blockStart - 1);
                } else {
                    next = matchEnd - blockSize;
                    break;
                }
            } else if (exactLast) {  // skip straight to the next byte that can end a match
                const void *found = memrchr(block, last, static_cast<std::size_t>(j));
                j = found != nullptr ? static_cast<std::int32_t>(
                                           static_cast<const unsigned char *>(found) - block)
                                     : -1;
            } else {
                --j;
                k = length - 1;
            }
        }
        blockStart = next;
    }
}

}  // namespace search
