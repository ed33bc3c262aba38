// Bits: up to 8 per call, least significant first, through the same window as the bytes.
#include "TreskCores.h"

namespace {

// Count 8 gives 256 - 1 = 0xFF and count 0 gives an empty mask. The shift is done on unsigned, so
// count must stay below 32.
constexpr unsigned LowBits(std::int32_t count) {
    return (1u << count) - 1u;
}

}  // namespace

// Written bits that still wait go out as a byte, and the result is then their count, so callers
// test only for a negative value. Leftover read bits are simply dropped: GetBit already advanced
// past the byte they came from.
std::int32_t TreskCores::SettleBits(Tresk &self) {
    if (self.m_window.bitMode > 0) return CompletePartialByte(self);
    if (!self.m_window.BitsPending()) return 0;
    const BitsChange change(self);
    self.m_window.DropBits();
    return 0;
}

// Puts the pending written bits into the window as one byte, its high bits zero: a transfer of
// its own, which resets the transfer and the roll-back first. Returns how many bits the byte held.
std::int32_t TreskCores::CompletePartialByte(Tresk &self) {
    const BitsChange change(self);
    Tresk::Window &window = self.m_window;
    window.CloseRun();
    self.m_transfer = 0;
    self.m_getDone = 0;
    if (!self.CanWrite()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    // PutBit with zero bits also arrives here, possibly with nothing pending or with leftover read
    // bits; neither makes a byte.
    if (window.bitCount <= 0 || window.bitMode <= 0) return 0;

    const auto byte = static_cast<unsigned char>(window.bitBuffer & LowBits(window.bitCount));
    // A full window is retired first, so that the one byte has room.
    if (window.bufferIndex >= window.WriteLimit()) {
        if (const std::int32_t retired = RetireWindow(self); retired < 0) return retired;
    }
    PutBytes(self, &byte, 1);
    const std::int32_t bits = window.bitCount;
    window.DropBits();
    // Without an active buffer nothing may linger in the window, so the byte is written out at
    // once.
    if (window.activeBufferSize == 0) {
        if (const std::int32_t written = self.WriteBlock(); written < 0) return written;
    }
    return bits;
}

std::int32_t Tresk::GetBit(unsigned char *BitBuffer, std::int32_t NumberOfBits,
                           std::int32_t FilePosition) {
    const TreskCores::BitsChange change(*this);
    const bool valid = BitBuffer != nullptr && NumberOfBits >= 0 && NumberOfBits <= 8;
    // A second pass is needed when the window ran empty: the first loads a block, the next takes
    // the bits from it.
    for (;;) {
        if (const std::int32_t entered =
                TreskCores::Enter(*this, Resets::Nothing, Needs::ReadableFile, valid);
            entered < 0) {
            return entered;
        }
        // Asking for zero bits is a query: it tells how many bits of the last read byte are left,
        // and 0 while the pending bits are written ones.
        if (NumberOfBits == 0) {
            return m_window.bitCount > 0 && m_window.bitMode == -1 ? m_window.bitCount : 0;
        }

        std::int32_t started = 0;
        if (FilePosition >= 0) {
            started = TreskCores::Move(*this, FilePosition, Reach::Narrow);
        } else if (m_window.bitMode > 0) {
            started = TreskCores::CompletePartialByte(*this);
        }
        if (started < 0) return started;
        // From here the bit buffer counts as holding read bits, which PutBit and SettleBits
        // discard instead of writing.
        m_window.bitMode = -1;

        // Bits leave from the low end: with 5 held and 3 asked, the low 3 are returned and the
        // other 2 move down to bit 0.
        if (NumberOfBits <= m_window.bitCount) {
            *BitBuffer = static_cast<unsigned char>(m_window.bitBuffer & LowBits(NumberOfBits));
            m_window.bitBuffer = static_cast<std::uint8_t>(m_window.bitBuffer >> NumberOfBits);
            m_window.bitCount -= NumberOfBits;
            return NumberOfBits;
        }
        // The request spans two bytes, the older bits staying lowest. With 3 bits 101 held, 8
        // asked and a next byte of 11010110, need is 5: its low bits 10110 go above 101 to give
        // 10110101, and the upper 110 stays behind with bitCount 3.
        if (m_window.Unread() > 0) {
            const std::int32_t have = m_window.bitCount;
            const std::int32_t need = NumberOfBits - have;
            const unsigned byte = m_buffer[m_window.bufferIndex];
            AdvanceRead(1, 1);
            *BitBuffer = static_cast<unsigned char>((m_window.bitBuffer & LowBits(have)) |
                                                    ((byte & LowBits(need)) << have));
            m_window.bitBuffer = static_cast<std::uint8_t>(byte >> need);
            m_window.bitCount = 8 - need;
            return NumberOfBits;
        }
        m_transfer = 0;
        const std::int32_t loaded = ReadBlock(m_window.activeBufferSize > 0 ? -1 : 1);
        if (loaded < 0) return loaded;
        // At the end of the file the held bits are handed out even if they are fewer than asked: 2
        // held and 5 asked returns 2. With none held the result is 0 and BitBuffer is left
        // untouched.
        if (loaded == 0) {
            const std::int32_t pending = m_window.bitCount;
            if (pending > 0)
                *BitBuffer = static_cast<unsigned char>(m_window.bitBuffer & LowBits(pending));
            m_window.bitCount = 0;
            return pending;
        }
        // The move is already done; repeating it on the next pass would start the request over.
        FilePosition = -1;
    }
}

std::int32_t Tresk::PutBit(unsigned char BitBuffer, std::int32_t NumberOfBits,
                           std::int32_t FilePosition) {
    const TreskCores::BitsChange change(*this);
    const bool valid = NumberOfBits >= 0 && NumberOfBits <= 8;
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::WritableFile, valid);
        entered < 0) {
        return entered;
    }
    // Zero bits is the way to flush: a partly filled byte is written with its high bits zero.
    if (NumberOfBits == 0) return TreskCores::CompletePartialByte(*this);

    if (FilePosition >= 0) {
        if (const std::int32_t moved = TreskCores::Move(*this, FilePosition, Reach::Narrow);
            moved < 0) {
            return moved;
        }
    } else if (m_window.bitMode == -1) {
        // Leftover read bits must not mix with the written ones, so the new value starts at bit 0.
        m_window.bitCount = 0;
    }
    const unsigned value = BitBuffer & LowBits(NumberOfBits);
    const std::int32_t have = m_window.bitCount;
    m_window.bitMode = 1;
    // The cast cuts off what does not fit in the byte; those bits are taken from value again once
    // the byte is out.
    m_window.bitBuffer =
        static_cast<std::uint8_t>(have > 0 ? m_window.bitBuffer | (value << have) : value);
    m_window.bitCount = have + NumberOfBits;
    if (m_window.bitCount < 8) return NumberOfBits;

    m_window.bitCount = 8;
    if (const std::int32_t completed = TreskCores::CompletePartialByte(*this); completed < 0)
        return completed;
    // CompletePartialByte has dropped the bit state, so the overflow is set up anew. With 6 bits
    // held and the 5 bits 10110 added, the low 10 fills the byte, and value >> 2 leaves 101 with
    // bitCount 3.
    if (have + NumberOfBits > 8) {
        m_window.bitBuffer = static_cast<std::uint8_t>(value >> (8 - have));
        m_window.bitCount = have + NumberOfBits - 8;
        m_window.bitMode = 1;
    }
    return NumberOfBits;
}
