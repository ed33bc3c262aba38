// Shared pieces of the typed tests: the two byte orders and the bytes that values and text units
// take in each.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "EngineTest.h"

namespace typed {

struct ByteOrder {
    const char *name;
    bool bigEndian;
};

inline constexpr ByteOrder kByteOrders[] = {{"little-endian", false}, {"big-endian", true}};

// The object's mode for the byte order, with the access asked.
inline std::int32_t ModeFor(bool bigEndian, std::int32_t access = ZVX_MODE_RDWR_CLOSE) {
    return access | (bigEndian ? ZVX_MODE_BIGEND : 0);
}

// Each unit as `width` bytes (1 for text, 2 for unicode text) in the byte order asked.
inline Bytes UnitBytes(std::u16string_view units, int width, bool bigEndian) {
    Bytes bytes;
    for (const char16_t unit : units) {
        const auto low = static_cast<std::uint8_t>(unit & 0xFF);
        const auto high = static_cast<std::uint8_t>(unit >> 8);
        if (width == 1) {
            bytes.push_back(low);
        } else if (bigEndian) {
            bytes.insert(bytes.end(), {high, low});
        } else {
            bytes.insert(bytes.end(), {low, high});
        }
    }
    return bytes;
}

// A 32-bit count in the byte order asked.
inline Bytes CountBytes(std::int32_t count, bool bigEndian) {
    const auto value = static_cast<std::uint32_t>(count);
    Bytes bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    if (bigEndian) std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

inline Bytes Join(Bytes first, const Bytes &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace typed
