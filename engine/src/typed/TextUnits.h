// Units of stored text (bytes or UTF-16 code units) and their conversion through a code page.
#pragma once

#include <cstdint>
#include <string>

#include "Platform.h"

namespace text {

constexpr int kZero = 0;
constexpr int kLineFeed = 0x0A;
constexpr int kCarriageReturn = 0x0D;

template <typename Unit>
std::int32_t Length(const Unit *units) {
    return static_cast<std::int32_t>(std::char_traits<Unit>::length(units));
}

// The length of a text, cut to `limit` units when that is positive and smaller.
template <typename Unit>
std::int32_t CutLength(const Unit *units, std::int32_t limit) {
    const std::int32_t length = Length(units);
    return limit > 0 && limit < length ? limit : length;
}

// Converts `count` units into at most `room` units of the other width. Returns the units
// produced, 0 when the conversion fails or does not fit.
inline int Convert(std::uint32_t codePage, const char *source, int count, char16_t *target,
                   int room) {
    return winapi::MultiByteToWideChar(codePage, 0, source, count, target, room);
}

inline int Convert(std::uint32_t codePage, const char16_t *source, int count, char *target,
                   int room) {
    return winapi::WideCharToMultiByte(codePage, 0, source, count, target, room, nullptr, nullptr);
}

}  // namespace text
