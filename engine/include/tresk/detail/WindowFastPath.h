// The typed one-call transfers, inline: a transfer at the current position, with no pending bits,
// that lies wholly inside the window is copied here without a call into the library, leaving the
// object exactly as the element engines would; every other transfer goes through the engines.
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

template <typename Element>
inline bool Tresk::TakesInWindow(const Element *Buffer, std::int32_t NumberOfElements,
                                 std::int32_t FilePosition) const {
    return FilePosition < 0 && Buffer != nullptr && NumberOfElements > 0 && CanRead() &&
           NoBitsPending() && IsBound() &&
           std::int64_t{NumberOfElements} * std::int64_t{sizeof(Element)} <= UnreadBytes();
}

template <typename Element>
inline bool Tresk::PutsInWindow(const Element *Buffer, std::int32_t NumberOfElements,
                                std::int32_t FilePosition) const {
    const std::int64_t end = std::int64_t{m_bufferIndex} +
                             std::int64_t{NumberOfElements} * std::int64_t{sizeof(Element)};
    return FilePosition < 0 && Buffer != nullptr && NumberOfElements > 0 && CanWrite() &&
           NoBitsPending() && IsBound() && end <= m_activeBufferSize &&
           m_bufferPos + end <= INT32_MAX;
}

// The members change before the elements are copied, so that no load of a member waits on the
// copy into memory that might overlap it.
template <typename Element>
inline void Tresk::TakeElements(Element *Buffer, std::int32_t NumberOfElements) {
    const auto bytes = static_cast<std::int32_t>(NumberOfElements * sizeof(Element));
    const unsigned char *source = m_buffer + m_bufferIndex;
    AdvanceRead(bytes, bytes);
    m_error = 0;
    m_failure = 0;
    tresk_window::CopyElements<Element>(Buffer, source, NumberOfElements, IsBigEndian());
}

// As the read: the members first, then the copy into the window.
template <typename Element>
inline void Tresk::PutElements(const Element *Buffer, std::int32_t NumberOfElements) {
    const auto bytes = static_cast<std::int32_t>(NumberOfElements * sizeof(Element));
    const std::int32_t start = m_bufferIndex;
    const std::int32_t end = start + bytes;
    unsigned char *target = m_buffer + start;
    if (start < m_dirtyStart) m_dirtyStart = start;
    m_bufferIndex = end;
    m_writeTransfer += bytes;
    m_transfer = bytes;
    if (end > m_blockSize) m_blockSize = end;
    if (end > m_dirtyEnd) m_dirtyEnd = end;
    m_dirty = 1;
    m_getDone = 0;
    m_error = 0;
    m_failure = 0;
    tresk_window::CopyElements<Element>(target, Buffer, NumberOfElements, IsBigEndian());
}

template <typename Element>
inline std::int32_t Tresk::GetElements(Element *Buffer, std::int32_t NumberOfElements,
                                       std::int32_t FilePosition) {
    if (!TakesInWindow(Buffer, NumberOfElements, FilePosition)) {
        return GetBinary(Buffer, NumberOfElements, sizeof(Element), FilePosition);
    }
    TakeElements(Buffer, NumberOfElements);
    return NumberOfElements;
}

template <typename Element>
inline std::int32_t Tresk::PutElementsAt(const Element *Buffer, std::int32_t NumberOfElements,
                                         std::int32_t FilePosition) {
    if (!PutsInWindow(Buffer, NumberOfElements, FilePosition)) {
        return PutBinary(Buffer, NumberOfElements, sizeof(Element), FilePosition);
    }
    PutElements(Buffer, NumberOfElements);
    return NumberOfElements;
}

inline std::int32_t Tresk::GetByte(unsigned char *Buffer, std::int32_t NumberOfElements,
                                   std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

inline std::int32_t Tresk::GetShort(std::int16_t *Buffer, std::int32_t NumberOfElements,
                                    std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

inline std::int32_t Tresk::GetLong(std::int32_t *Buffer, std::int32_t NumberOfElements,
                                   std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

inline std::int32_t Tresk::GetFloat(float *Buffer, std::int32_t NumberOfElements,
                                    std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

inline std::int32_t Tresk::GetDouble(double *Buffer, std::int32_t NumberOfElements,
                                     std::int32_t FilePosition) {
    return GetElements(Buffer, NumberOfElements, FilePosition);
}

inline std::int32_t Tresk::PutByte(const unsigned char *Buffer, std::int32_t NumberOfElements,
                                   std::int32_t FilePosition) {
    return PutElementsAt(Buffer, NumberOfElements, FilePosition);
}

inline std::int32_t Tresk::PutShort(const std::int16_t *Buffer, std::int32_t NumberOfElements,
                                    std::int32_t FilePosition) {
    return PutElementsAt(Buffer, NumberOfElements, FilePosition);
}

inline std::int32_t Tresk::PutLong(const std::int32_t *Buffer, std::int32_t NumberOfElements,
                                   std::int32_t FilePosition) {
    return PutElementsAt(Buffer, NumberOfElements, FilePosition);
}

inline std::int32_t Tresk::PutFloat(const float *Buffer, std::int32_t NumberOfElements,
                                    std::int32_t FilePosition) {
    return PutElementsAt(Buffer, NumberOfElements, FilePosition);
}

inline std::int32_t Tresk::PutDouble(const double *Buffer, std::int32_t NumberOfElements,
                                     std::int32_t FilePosition) {
    return PutElementsAt(Buffer, NumberOfElements, FilePosition);
}
