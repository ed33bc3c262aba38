// What a search must return, stated from its definition: a pattern is a row of compare units as
// they lie in the file, and the result is the first offset of the window, from the starting side,
// at which every unit matches. No blocks, no restarts: every candidate offset is simply tried.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/FileBytes.h"

namespace reference {

constexpr std::int32_t kNotFound = INT32_MIN;
constexpr std::int64_t kBlock = 0x100000;  // the largest block a search reads at once

// How one unit of the pattern compares with the file.
enum class Rule {
    Byte,    // one byte, equal
    Text8,   // one 8-bit text unit: equal, or equal after folding A-Z unless matching case
    Text16,  // one UTF-16 unit (2 bytes): as Text8, on the unit's value
};

struct Unit {
    Rule rule;
    std::uint16_t value;  // the byte, or the UTF-16 unit's value
};

// A pattern as it is stored. Numbers and counts become Byte units in the stored order.
struct Pattern {
    std::vector<Unit> units;
    bool matchCase = false;  // text units compare exactly
    bool bigEndian = false;  // numbers, counts and UTF-16 units lie high byte first

    // Bytes the pattern covers in the file.
    std::int64_t Length() const;

    void AddBytes(const Bytes &bytes);
    // A number of `width` bytes in the pattern's byte order.
    void AddNumber(std::uint64_t value, int width);
    // A number of `width` bytes exactly as it lies in memory (little-endian), never reversed.
    void AddRaw(std::uint64_t value, int width);
    void AddText8(const std::string &text);
    void AddText16(const std::u16string &text);
};

// A search's arguments; `currentPosition` stands for a negative `startingPosition`.
struct Query {
    std::int32_t startingPosition = 0;
    std::int32_t currentPosition = 0;
    std::int32_t range = -1;
    bool reverse = false;
};

// The search's result: forward the lowest offset m with start <= m and m + P - 1 within the
// window; reverse the match with the highest end e, e <= start, whose first byte is within the
// window. A pattern longer than a block is never found forwards, one longer than a block plus a
// byte never in reverse (the block being the window, at most kBlock bytes).
std::int32_t Find(const Bytes &file, const Pattern &pattern, const Query &query);

// The unit with a letter A-Z or a-z in the other case; any other unit unchanged.
std::uint16_t OtherCase(std::uint16_t unit);

// Bytes that match the pattern; `flipCase(i)` says whether unit i, when it is a text unit that
// need not match case, is stored with its letter in the other case.
template <typename FlipCase>
Bytes Render(const Pattern &pattern, FlipCase flipCase) {
    Bytes bytes;
    std::size_t index = 0;
    for (const Unit &unit : pattern.units) {
        const std::uint16_t value =
            (unit.rule != Rule::Byte && !pattern.matchCase && flipCase(index))
                ? OtherCase(unit.value)
                : unit.value;
        ++index;
        if (unit.rule != Rule::Text16) {
            bytes.push_back(static_cast<std::uint8_t>(value));
            continue;
        }
        const auto high = static_cast<std::uint8_t>(value >> 8);
        const auto low = static_cast<std::uint8_t>(value & 0xFF);
        bytes.push_back(pattern.bigEndian ? high : low);
        bytes.push_back(pattern.bigEndian ? low : high);
    }
    return bytes;
}

}  // namespace reference
