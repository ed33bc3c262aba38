// Scratch memory for block moves, searches and stored VARIANTs, released on scope exit.
#pragma once

#include <cstdint>
#include <memory>

#include <tresk/Allocation.h>

namespace scratch {

struct Release {
    void operator()(unsigned char *memory) const { tresk_memory::Release(memory); }
};
using Buffer = std::unique_ptr<unsigned char[], Release>;

inline Buffer Allocate(std::size_t bytes) {
    return Buffer(static_cast<unsigned char *>(tresk_memory::Allocate(bytes)));
}

constexpr std::int32_t kLargestChunk = 0x100000;  // 1 MiB
constexpr std::int32_t kHalvingFloor = 0x10000;   // sizes below this are not halved again

// Allocates `size` bytes, halving the size after a failure while the size that failed was at
// least 64 KiB: from 1 MiB the last size tried is 32 KiB. `size` holds the size obtained.
inline Buffer AllocateChunk(std::int32_t &size) {
    for (;;) {
        Buffer chunk = Allocate(static_cast<std::size_t>(size));
        if (chunk != nullptr || size < kHalvingFloor) return chunk;
        size /= 2;
    }
}

}  // namespace scratch
