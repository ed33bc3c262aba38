// The typed one-call transfers, inline: a transfer at the current position or at an explicit one
// that lies wholly inside the window's open run is copied here without a call into the library,
// leaving the object exactly as the element engines would; every other transfer goes through the
// engines, which open a run. A transfer at an explicit position moves the cursor there first, as
// the move of the engines would inside the window.
#pragma once

#include <cstdint>
#include <cstring>

namespace tresk_window {

template <std::size_t Width>
struct WordOf;
template <>
struct WordOf<2> {
    using Type = std::uint16_t;
    static Type Reverse(Type word) { return __builtin_bswap16(word); }
};
template <>
struct WordOf<4> {
    using Type = std::uint32_t;
    static Type Reverse(Type word) { return __builtin_bswap32(word); }
};
template <>
struct WordOf<8> {
    using Type = std::uint64_t;
    static Type Reverse(Type word) { return __builtin_bswap64(word); }
};

// Copies Count elements from Source to Target, each with its bytes reversed when Reverse is set
// (single bytes stay as they are).
template <typename Element>
inline void CopyElements(void *Target, const void *Source, std::int32_t Count, bool Reverse) {
    const auto bytes = static_cast<std::size_t>(Count) * sizeof(Element);
    if constexpr (sizeof(Element) > 1) {
        if (Reverse) {
            using Word = WordOf<sizeof(Element)>;
            for (std::size_t at = 0; at < bytes; at += sizeof(Element)) {
                typename Word::Type word;
                std::memcpy(&word, static_cast<const unsigned char *>(Source) + at, sizeof word);
                word = Word::Reverse(word);
                std::memcpy(static_cast<unsigned char *>(Target) + at, &word, sizeof word);
            }
            return;
        }
    }
    std::memcpy(Target, Source, bytes);
}

}  // namespace tresk_window

// A read inside the window's read run, at the current position or at an explicit one: the cursor
// and the state move, then the elements are copied, so that no load of a member waits on a copy
// that might overlap it. A run in the stored order is the straight path; a run that reverses the
// elements has its own.
template <typename Element>
inline std::int32_t Tresk::GetElements(Element *Buffer, std::int32_t NumberOfElements,
                                       std::int32_t FilePosition) {
    const std::int64_t bytes = std::int64_t{NumberOfElements} * std::int64_t{sizeof(Element)};
    const auto take = [&](std::int32_t start, bool reverse) {
        if (FilePosition >= 0) m_window.JumpInReadRun(start);
        const unsigned char *source = m_buffer + WindowOffset();
        m_window.MoveInRun(static_cast<std::int32_t>(bytes));
        m_transfer = static_cast<std::int32_t>(bytes);
        m_getDone = 1;
        m_error = 0;
        m_failure = 0;
        tresk_window::CopyElements<Element>(Buffer, source, NumberOfElements, reverse);
        return NumberOfElements;
    };
    if (Buffer != nullptr && NumberOfElements > 0) [[likely]] {
        const std::int32_t start = RunIndex(FilePosition, false);
        if (bytes <= m_window.readLimit - start) [[likely]]
            return take(start, false);
        if (bytes <= m_window.reversedReadLimit - start) return take(start, true);
    }
    if (NumberOfElements == 1 && Buffer != nullptr) return GetOneThenRun(Buffer, FilePosition);
    return GetThenRun(Buffer, NumberOfElements, sizeof(Element), FilePosition);
}

// A write inside the window's write run, as the read.
template <typename Element>
inline std::int32_t Tresk::PutElements(const Element *Buffer, std::int32_t NumberOfElements,
                                       std::int32_t FilePosition) {
    const std::int64_t bytes = std::int64_t{NumberOfElements} * std::int64_t{sizeof(Element)};
    const auto put = [&](std::int32_t start, bool reverse) {
        if (FilePosition >= 0) m_window.JumpInWriteRun(start);
        unsigned char *target = m_buffer + WindowOffset();
        m_window.MoveInRun(static_cast<std::int32_t>(bytes));
        m_transfer = static_cast<std::int32_t>(bytes);
        m_getDone = 0;
        m_error = 0;
        m_failure = 0;
        tresk_window::CopyElements<Element>(target, Buffer, NumberOfElements, reverse);
        return NumberOfElements;
    };
    if (Buffer != nullptr && NumberOfElements > 0) [[likely]] {
        const std::int32_t start = RunIndex(FilePosition, true);
        if (bytes <= m_window.putLimit - start) [[likely]]
            return put(start, false);
        if (bytes <= m_window.reversedPutLimit - start) return put(start, true);
    }
    // One element goes through a copy on the stack, as for reads (GetOneThenRun).
    if (NumberOfElements == 1 && Buffer != nullptr) {
        const Element one = *Buffer;
        return PutThenRun(&one, 1, sizeof(Element), FilePosition);
    }
    return PutThenRun(Buffer, NumberOfElements, sizeof(Element), FilePosition);
}

// One element goes to the element engine through a copy on the stack, so that the address of the
// caller's variable never leaves the inline code and the variable may stay in a register. The copy
// starts as the caller's bytes (which may still be unset: they are copied, not used), so that the
// bytes of a partial element that the engine leaves behind land exactly as they would.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <typename Element>
inline std::int32_t Tresk::GetOneThenRun(Element *Buffer, std::int32_t FilePosition) {
    Element one;
    std::memcpy(&one, Buffer, sizeof one);
    const std::int32_t result = GetThenRun(&one, 1, sizeof one, FilePosition);
    std::memcpy(Buffer, &one, sizeof one);
    return result;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

[[gnu::always_inline]] inline std::int32_t Tresk::GetByte(unsigned char *Buffer,
                                                          std::int32_t NumberOfElements,
                                                          std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

[[gnu::always_inline]] inline std::int32_t Tresk::GetShort(std::int16_t *Buffer,
                                                           std::int32_t NumberOfElements,
                                                           std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

[[gnu::always_inline]] inline std::int32_t Tresk::GetLong(std::int32_t *Buffer,
                                                          std::int32_t NumberOfElements,
                                                          std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

[[gnu::always_inline]] inline std::int32_t Tresk::GetFloat(float *Buffer,
                                                           std::int32_t NumberOfElements,
                                                           std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

[[gnu::always_inline]] inline std::int32_t Tresk::GetDouble(double *Buffer,
                                                            std::int32_t NumberOfElements,
                                                            std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

[[gnu::always_inline]] inline std::int32_t Tresk::PutByte(const unsigned char *Buffer,
                                                          std::int32_t NumberOfElements,
                                                          std::int32_t FilePosition) {
    return PutElements(Buffer, NumberOfElements, FilePosition);
}

[[gnu::always_inline]] inline std::int32_t Tresk::PutShort(const std::int16_t *Buffer,
                                                           std::int32_t NumberOfElements,
                                                           std::int32_t FilePosition) {
    return PutElements(Buffer, NumberOfElements, FilePosition);
}

[[gnu::always_inline]] inline std::int32_t Tresk::PutLong(const std::int32_t *Buffer,
                                                          std::int32_t NumberOfElements,
                                                          std::int32_t FilePosition) {
    return PutElements(Buffer, NumberOfElements, FilePosition);
}

[[gnu::always_inline]] inline std::int32_t Tresk::PutFloat(const float *Buffer,
                                                           std::int32_t NumberOfElements,
                                                           std::int32_t FilePosition) {
    return PutElements(Buffer, NumberOfElements, FilePosition);
}

[[gnu::always_inline]] inline std::int32_t Tresk::PutDouble(const double *Buffer,
                                                            std::int32_t NumberOfElements,
                                                            std::int32_t FilePosition) {
    return PutElements(Buffer, NumberOfElements, FilePosition);
}
