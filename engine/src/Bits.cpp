// Bits: up to 8 per call, least significant first, through the same window as the bytes.
#include <tresk/Tresk.h>

namespace {

// Mask of the low `count` bits: 0 gives 0, 3 gives 7 and 8 gives 255. The shift is defined only
// for counts from 0 to 31, and the callers here stay within 0 to 8.
constexpr unsigned LowBits(std::int32_t count) {
    return (1u << count) - 1u;
}

}  // namespace

// Ends bit access before the cursor moves. Written bits are still owed to the window and are
// completed as a byte, while leftover read bits belong to a byte already consumed and are dropped.
// Returns the number of bits completed, 0 if there were none, or a negative error.
std::int32_t Tresk::SettleBits() {
    if (m_bitMode > 0) return CompletePartialByte();
    m_bitCount = 0;
    m_bitMode = 0;
    return 0;
}

// Puts the pending written bits into the window as one byte, its high bits zero. Returns how many
// bits the byte held.
std::int32_t Tresk::CompletePartialByte() {
    ClearError();
    m_transfer = 0;
    m_getDone = 0;
    if (!CanWrite()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (m_bitCount <= 0 || m_bitMode <= 0) return 0;

    const auto byte = static_cast<unsigned char>(m_bitBuffer & LowBits(m_bitCount));
    // A full window has no room for the byte, so it is retired first. The error and transfer state
    // is then reset again, so that the call reports the byte and not the retiring.
    if (m_bufferIndex >= WriteLimit()) {
        if (const std::int32_t retired = RetireWindow(); retired < 0) return retired;
        ClearError();
        m_transfer = 0;
        m_getDone = 0;
    }
    PutBytes(&byte, 1);
    // The count is kept for the return value, because the pending state must be empty before the
    // byte is written out.
    const std::int32_t bits = m_bitCount;
    m_bitCount = 0;
    m_bitMode = 0;
    // An active size of 0 means unbuffered access, so the byte is written at once.
    if (m_activeBufferSize == 0) {
        if (const std::int32_t written = WriteBlock(); written < 0) return written;
    }
    return bits;
}

// Takes bits from the rest of the last byte first, then from the next byte of the window, loading
// a new window when this one is used up. It can return fewer bits than asked at the end of the
// data.
std::int32_t Tresk::GetBit(unsigned char *BitBuffer, std::int32_t NumberOfBits,
                           std::int32_t FilePosition) {
    ClearError();
    if (BitBuffer == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    for (;;) {
        if (NumberOfBits < 0 || NumberOfBits > 8) {
            return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        }
        if (!CanRead()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
        if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
        // A request for 0 bits is a query: it returns the number of unread bits left from the last
        // byte and moves nothing.
        if (NumberOfBits == 0) return m_bitCount > 0 && m_bitMode == -1 ? m_bitCount : 0;

        const std::int32_t started = FilePosition >= 0 ? SetPosition(FilePosition)
                                     : m_bitMode > 0   ? CompletePartialByte()
                                                       : 0;
        if (started < 0) return started;
        m_bitMode = -1;

        if (NumberOfBits <= m_bitCount) {
            *BitBuffer = static_cast<unsigned char>(m_bitBuffer & LowBits(NumberOfBits));
            m_bitBuffer = static_cast<std::uint8_t>(m_bitBuffer >> NumberOfBits);
            m_bitCount -= NumberOfBits;
            return NumberOfBits;
        }
        // The old bits stay lowest and the new byte fills in above them. With 2 bits left and 5
        // wanted, need is 3: the byte's low 3 bits move up by 2, and its other 5 bits remain for
        // the next call.
        if (m_bufferIndex < m_blockSize) {
            const std::int32_t have = m_bitCount;
            const std::int32_t need = NumberOfBits - have;
            const unsigned byte = m_buffer[m_bufferIndex++];
            *BitBuffer = static_cast<unsigned char>((m_bitBuffer & LowBits(have)) |
                                                    ((byte & LowBits(need)) << have));
            m_bitBuffer = static_cast<std::uint8_t>(byte >> need);
            m_bitCount = 8 - need;
            m_readTransfer += 1;
            m_transfer = 1;
            m_getDone = 1;
            return NumberOfBits;
        }
        m_transfer = 0;
        const std::int32_t loaded = ReadBlock(m_activeBufferSize > 0 ? -1 : 1);
        if (loaded < 0) return loaded;
        // At the end of the data the bits left over are handed out, fewer than requested. With
        // none left, the result is 0 and the caller's byte is untouched.
        if (loaded == 0) {
            const std::int32_t pending = m_bitCount;
            if (pending > 0)
                *BitBuffer = static_cast<unsigned char>(m_bitBuffer & LowBits(pending));
            m_bitCount = 0;
            return pending;
        }
        ClearError();
        // The move to FilePosition has been made, so the next pass must not repeat it.
        FilePosition = -1;
    }
}

std::int32_t Tresk::PutBit(unsigned char BitBuffer, std::int32_t NumberOfBits,
                           std::int32_t FilePosition) {
    ClearError();
    m_transfer = 0;
    m_getDone = 0;
    if (NumberOfBits < 0 || NumberOfBits > 8) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (!CanWrite()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    // Writing 0 bits closes the pending byte, as the way to pad it out.
    if (NumberOfBits == 0) return CompletePartialByte();

    if (FilePosition >= 0) {
        if (const std::int32_t moved = SetPosition(FilePosition); moved < 0) return moved;
    } else if (m_bitMode == -1) {
        // Bits left from reading must not be mixed into the byte being written.
        m_bitCount = 0;
    }
    const unsigned value = BitBuffer & LowBits(NumberOfBits);
    const std::int32_t have = m_bitCount;
    m_bitMode = 1;
    m_bitBuffer = static_cast<std::uint8_t>(have > 0 ? m_bitBuffer | (value << have) : value);
    m_bitCount = have + NumberOfBits;
    if (m_bitCount < 8) return NumberOfBits;

    m_bitCount = 8;
    if (const std::int32_t completed = CompletePartialByte(); completed < 0) return completed;
    // The cast above dropped the bits that did not fit, and they start the next byte here. With 6
    // pending and 5 new bits, 2 complete the byte, and value >> 2 leaves 3 pending. The mode is
    // set again because completing the byte cleared it.
    if (have + NumberOfBits > 8) {
        m_bitBuffer = static_cast<std::uint8_t>(value >> (8 - have));
        m_bitCount = have + NumberOfBits - 8;
        m_bitMode = 1;
    }
    return NumberOfBits;
}
