// What a text write stores: the rule by which PutText and PutUnicodeText cut a text and count
// the units after its length prefix, for callers that lay out records of texts ahead of writing.
#pragma once

#include <cstdint>
#include <string_view>

#include <tresk/Tresk.h>

namespace tresk_text {

struct StoredUnits {
    std::int32_t kept;     // units of the text that are stored
    std::int64_t written;  // units written after the length prefix
};

// The units that a write of `Text` in `Format` stores, with `NumberOfCharacters` as the write
// takes it: a positive count cuts the text, and is the whole width of a fixed-length text.
template <typename Unit>
constexpr StoredUnits StoredTextUnits(std::basic_string_view<Unit> Text,
                                      std::int32_t NumberOfCharacters, std::int32_t Format) {
    const auto length = static_cast<std::int32_t>(Text.size());
    StoredUnits units{length, length};
    if (NumberOfCharacters > 0) {
        units.kept = NumberOfCharacters < length ? NumberOfCharacters : length;
        units.written = (Format & ZVX_TEXT_STRING) ? NumberOfCharacters : units.kept;
    }
    if (Format & ZVX_TEXT_CRLFTERM) {
        constexpr Unit kLineBreaks[] = {Unit{'\r'}, Unit{'\n'}};
        const auto lineBreak = Text.substr(0, static_cast<std::size_t>(units.kept))
                                   .find_first_of(std::basic_string_view<Unit>(kLineBreaks, 2));
        if (lineBreak != std::basic_string_view<Unit>::npos) {
            units.kept = static_cast<std::int32_t>(lineBreak);
            units.written = units.kept;
        }
        units.written += 2;
    }
    if (Format & ZVX_TEXT_NULLTERM) units.written += 1;
    return units;
}

// The bytes that the write stores, the length prefix included.
template <typename Unit>
constexpr std::int64_t StoredTextBytes(std::basic_string_view<Unit> Text,
                                       std::int32_t NumberOfCharacters, std::int32_t Format) {
    const std::int64_t prefix = Format == ZVX_TEXT_PREFIXED ? sizeof(std::int32_t) : 0;
    return prefix + StoredTextUnits(Text, NumberOfCharacters, Format).written * sizeof(Unit);
}

}  // namespace tresk_text
