// Bytes from a seeded generator: large files whose every stretch is unique in practice.
#pragma once

#include <cstdint>
#include <random>

#include "support/FileBytes.h"

inline Bytes RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (std::uint8_t &byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}
