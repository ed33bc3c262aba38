// The buffer window: loading blocks, writing back the modified range, and moving bytes through it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "TreskCores.h"

using winapi::GetLastError;

// Empties the window so that it starts at the current position, writing it back when dirty.
std::int32_t TreskCores::RetireWindow(Tresk &self) {
    if (self.m_window.IsDirty()) {
        const std::int32_t written = self.WriteBlock();
        return written < 0 ? written : 0;
    }
    self.m_window.Restart();
    return 0;
}

std::int32_t Tresk::ReadBlock(std::int32_t Size) {
    m_window.CloseRun();
    if (!CanRead()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (CanWrite() && m_window.IsDirty()) {
        if (const std::int32_t written = WriteBlock(); written < 0) return written;
    }
    const std::int32_t amount =
        Size > 0 ? std::min(Size, m_window.bufferSize) : m_window.activeBufferSize;
    m_window.StartAt(m_window.nextBlockPos);
    if (!TreskCores::PlaceHandle(*this, m_window.nextBlockPos)) {
        m_window.Hold(0);
        return MapError(ZVX_FAILURE_SETPOS, GetLastError());
    }
    DWORD got = 0;
    const BOOL succeeded = TreskCores::ReadHandle(*this, m_buffer, amount, &got);
    const std::int32_t loaded = std::max(static_cast<std::int32_t>(got), 0);
    m_window.Hold(loaded);
    if (!succeeded) return MapError(ZVX_FAILURE_READ, GetLastError());
    m_window.nextBlockPos += loaded;
    return loaded;
}

// A read that empties the window and wants more than the next block takes every block but its
// last straight into Destination with one system read, then leaves the window where the block
// reads would have left it, so that the last block loads into the window as a block read would.
// Returns the bytes read this way (0 when the request does not qualify), or a failure.
std::int32_t TreskCores::ReadBeyondWindow(Tresk &self, unsigned char *Destination,
                                          std::int64_t Wanted) {
    Tresk::Window &window = self.m_window;
    const std::int32_t block = window.activeBufferSize;
    if (block <= 0 || window.IsDirty() || window.bufferIndex < window.blockSize) return 0;
    // Whole blocks, as many as one system read takes.
    const std::int64_t direct = std::min(Wanted - 1, std::int64_t{INT32_MAX}) / block * block;
    if (direct == 0) return 0;
    window.StartAt(window.nextBlockPos);
    window.Hold(0);
    if (!PlaceHandle(self, window.nextBlockPos)) {
        return self.MapError(ZVX_FAILURE_SETPOS, GetLastError());
    }
    DWORD got = 0;
    if (!ReadHandle(self, Destination, static_cast<std::int32_t>(direct), &got)) {
        return self.MapError(ZVX_FAILURE_READ, GetLastError());
    }
    const auto read = static_cast<std::int32_t>(got);
    window.StartAt(window.nextBlockPos + read);
    window.CountRead(read);
    self.m_transfer += read;
    if (read > 0) self.m_getDone = 1;
    return read;
}

std::int32_t Tresk::WriteBlock() {
    m_window.CloseRun();
    if (!CanWrite()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (m_window.blockSize < 1 || !m_window.IsDirty()) return 0;
    if (!TreskCores::PlaceHandle(*this, m_window.bufferPos + m_window.dirtyStart)) {
        return MapError(ZVX_FAILURE_SETPOS, GetLastError());
    }
    DWORD written = 0;
    const std::int32_t length = m_window.dirtyEnd - m_window.dirtyStart;
    if (!TreskCores::WriteHandle(*this, m_buffer + m_window.dirtyStart, length, &written)) {
        return MapError(ZVX_FAILURE_WRITE, GetLastError());
    }
    m_window.Restart();
    return static_cast<std::int32_t>(written);
}

// The flush core: pending bits are settled and the window is written back when dirty; it is empty
// afterwards and starts at the current position. Resets the transfer and the roll-back.
std::int32_t TreskCores::FlushWindow(Tresk &self) {
    self.m_window.CloseRun();
    self.m_transfer = 0;
    self.m_getDone = 0;
    if (const std::int32_t settled = SettleBits(self); settled < 0) return settled;
    if (self.CanWrite() && self.m_window.IsDirty()) {
        const std::int32_t written = self.WriteBlock();
        return written < 0 ? written : 0;
    }
    if (self.m_window.blockSize > 0) RetireWindow(self);
    return 0;
}

std::int32_t Tresk::Flush() {
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::AccessibleFile);
        entered < 0) {
        return entered;
    }
    return TreskCores::FlushWindow(*this);
}

std::int32_t Tresk::GetBlock(unsigned char **Block, std::int32_t Size) {
    const bool valid = Block != nullptr && Size != 0;
    for (;;) {
        if (const std::int32_t entered =
                TreskCores::Enter(*this, Resets::Transfer, Needs::ReadableFile, valid);
            entered < 0) {
            return entered;
        }
        if (const std::int32_t settled = TreskCores::SettleBits(*this); settled < 0) {
            return settled;
        }
        if (m_window.Unread() > 0) {
            const std::int32_t unread = m_window.Unread();
            const std::int32_t count = Size > 0 ? std::min(Size, unread) : unread;
            *Block = m_buffer + m_window.bufferIndex;
            AdvanceRead(count, count);
            return count;
        }
        if (m_window.activeBufferSize == 0) return 0;
        if (const std::int32_t loaded = ReadBlock(-1); loaded <= 0) return loaded;
    }
}
