// Reversing the bytes of each element, for numbers stored big-endian.
#include <algorithm>
#include <cstring>

#include "TreskCores.h"

namespace {

// Each word is loaded whole before it is stored, which lets source and target be the same memory,
// and memcpy lets both be unaligned.
template <typename Word, Word (*Swap)(Word)>
void SwapWords(const unsigned char *source, unsigned char *target, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        Word word;
        std::memcpy(&word, source + i * sizeof(Word), sizeof(Word));
        word = Swap(word);
        std::memcpy(target + i * sizeof(Word), &word, sizeof(Word));
    }
}

std::uint16_t Swap16(std::uint16_t v) {
    return __builtin_bswap16(v);
}
std::uint32_t Swap32(std::uint32_t v) {
    return __builtin_bswap32(v);
}
std::uint64_t Swap64(std::uint64_t v) {
    return __builtin_bswap64(v);
}

// Writes each element of `source` reversed to `target`; the two may be the same memory.
void Reverse(const unsigned char *source, unsigned char *target, std::size_t width,
             std::size_t count) {
    // Widths 2, 4 and 8 are swapped as one word; others, such as 3 or 16, go byte by byte below.
    switch (width) {
        case 2:
            return SwapWords<std::uint16_t, Swap16>(source, target, count);
        case 4:
            return SwapWords<std::uint32_t, Swap32>(source, target, count);
        case 8:
            return SwapWords<std::uint64_t, Swap64>(source, target, count);
        default:
            break;
    }
    unsigned char element[Tresk::kWidestReversedElement];
    for (std::size_t i = 0; i < count; ++i) {
        // std::reverse_copy must not have overlapping ranges, so an in-place reversal needs this
        // copy: 12 34 56 becomes 56 34 12.
        std::memcpy(element, source + i * width, width);
        std::reverse_copy(element, element + width, target + i * width);
    }
}

}  // namespace

// A null Target reverses Source in place. Arguments out of range return silently with the target
// unwritten.
void Tresk::ChangeByteOrder(void *Source, void *Target, std::int32_t ElementSize,
                            std::int32_t NumberOfElements) {
    // The upper limit on ElementSize also keeps the stack element in Reverse from overflowing.
    if (Source == nullptr || ElementSize <= 0 || ElementSize > Tresk::kWidestReversedElement ||
        NumberOfElements <= 0) {
        return;
    }
    const auto width = static_cast<std::size_t>(ElementSize);
    const auto count = static_cast<std::size_t>(NumberOfElements);
    auto *source = static_cast<unsigned char *>(Source);
    auto *target = Target != nullptr ? static_cast<unsigned char *>(Target) : source;
    // Single bytes have no order to change, but a separate target must still receive them.
    if (width == 1) {
        if (target != source) std::memcpy(target, source, count);
        return;
    }
    Reverse(source, target, width, count);
}
