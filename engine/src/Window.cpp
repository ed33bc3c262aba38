// The buffer window: loading blocks, writing back the modified range, and moving bytes through it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <tresk/Tresk.h>

// Keeps one stretch of the file in m_buffer and moves all buffered bytes through it. The window
// starts at file offset m_bufferPos, holds m_blockSize bytes and is used up to m_bufferIndex;
// m_nextBlockPos is where the next load begins. ReadBlock fills it, TakeBytes and PutBytes move
// the index, and WriteBlock stores the range from m_dirtyStart to m_dirtyEnd. Modified bytes have
// to be written before the window is loaded or moved, or they would be lost.
std::int32_t Tresk::WriteLimit() const {
    return m_activeBufferSize > 0 ? m_activeBufferSize : m_bufferSize;
}

// Copies without a check: the caller ensures that Count bytes are unread.
void Tresk::TakeBytes(void *Destination, std::int32_t Count) {
    std::memcpy(Destination, m_buffer + m_bufferIndex, static_cast<std::size_t>(Count));
    m_bufferIndex += Count;
    m_readTransfer += Count;
    m_transfer += Count;
    m_getDone = 1;
}

void Tresk::PutBytes(const void *Source, std::int32_t Count) {
    // Has to come before the index moves. A clean window keeps m_dirtyStart at m_bufferSize, so
    // the first write sets it: 20 bytes put at index 100 give the range 100 to 120.
    m_dirtyStart = std::min(m_dirtyStart, m_bufferIndex);
    std::memcpy(m_buffer + m_bufferIndex, Source, static_cast<std::size_t>(Count));
    m_bufferIndex += Count;
    m_writeTransfer += Count;
    m_transfer += Count;
    // Grows the block only when the write passes its end; overwriting in the middle leaves the
    // length alone.
    m_blockSize = std::max(m_blockSize, m_bufferIndex);
    m_dirtyEnd = std::max(m_dirtyEnd, m_bufferIndex);
    m_dirty = 1;
}

// Empties the window so that it starts at the current position, writing it back when dirty.
std::int32_t Tresk::RetireWindow() {
    // WriteBlock moves the window to the current position itself, so the steps below must not run
    // as well.
    if (m_dirty) {
        const std::int32_t written = WriteBlock();
        return written < 0 ? written : 0;
    }
    m_bufferPos += m_bufferIndex;
    m_nextBlockPos = m_bufferPos;
    m_bufferIndex = 0;
    m_blockSize = 0;
    return 0;
}

// Offset must not be negative: -1 as a DWORD equals the value by which SetFilePointer reports
// failure.
bool Tresk::SeekHandle(std::int32_t Offset) {
    return SetFilePointer(m_file, Offset, nullptr, FILE_BEGIN) == static_cast<DWORD>(Offset);
}

// Returns the bytes loaded, 0 at the end of the file, or a negative failure. A Size of 0 or less
// asks for the active buffer size.
std::int32_t Tresk::ReadBlock(std::int32_t Size) {
    if (!CanRead()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (CanWrite() && m_dirty) {
        // Comes before the amount is worked out, because WriteBlock changes m_nextBlockPos.
        if (const std::int32_t written = WriteBlock(); written < 0) return written;
    }
    // Offsets end at the largest signed 32-bit value: a longer file reads as ending there.
    const std::int32_t amount = std::min(
        Size > 0 ? std::min(Size, m_bufferSize) : m_activeBufferSize, INT32_MAX - m_nextBlockPos);
    m_bufferPos = m_nextBlockPos;
    if (!SeekHandle(m_nextBlockPos)) {
        m_blockSize = 0;
        m_bufferIndex = 0;
        return MapError(ZVX_FAILURE_SETPOS, GetLastError());
    }
    DWORD got = 0;
    const BOOL succeeded = ReadFile(m_file, m_buffer, static_cast<DWORD>(amount), &got, nullptr);
    const std::int32_t loaded = std::max(static_cast<std::int32_t>(got), 0);
    // Set even when the read failed, so no bytes of the old block pass for new ones.
    // m_nextBlockPos moves only after success, so another attempt starts at the same offset.
    m_blockSize = loaded;
    m_bufferIndex = 0;
    if (!succeeded) return MapError(ZVX_FAILURE_READ, GetLastError());
    m_nextBlockPos += loaded;
    return loaded;
}

// A read that empties the window and wants more than the next block takes every block but its
// last straight into Destination with one system read, then leaves the window where the block
// reads would have left it, so that the last block still loads into the window as before.
// Returns the bytes read this way (0 when the request does not qualify), or a failure.
std::int32_t Tresk::ReadBeyondWindow(unsigned char *Destination, std::int64_t Wanted) {
    const std::int32_t block = m_activeBufferSize;
    if (block <= 0 || m_dirty || m_bufferIndex < m_blockSize) return 0;
    // Rounds down to whole blocks and leaves at least one byte for the window. With blocks of
    // 4096, 10000 wanted bytes give 8192 direct and 1808 later; exactly 8192 give 4096.
    const std::int64_t direct = (Wanted - 1) / block * block;
    if (direct == 0 || m_nextBlockPos + direct + block > INT32_MAX) return 0;
    m_bufferPos = m_nextBlockPos;
    m_blockSize = 0;
    m_bufferIndex = 0;
    if (!SeekHandle(m_nextBlockPos)) return MapError(ZVX_FAILURE_SETPOS, GetLastError());
    DWORD got = 0;
    if (!ReadFile(m_file, Destination, static_cast<DWORD>(direct), &got, nullptr)) {
        return MapError(ZVX_FAILURE_READ, GetLastError());
    }
    const auto read = static_cast<std::int32_t>(got);
    m_nextBlockPos += read;
    m_bufferPos = m_nextBlockPos;
    m_readTransfer += read;
    m_transfer += read;
    if (read > 0) m_getDone = 1;
    return read;
}

// Writes the modified range only and returns its byte count. The state changes after a successful
// write, so a failure leaves the range marked as modified.
std::int32_t Tresk::WriteBlock() {
    if (!CanWrite()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (m_blockSize < 1 || !m_dirty) return 0;
    if (!SeekHandle(m_bufferPos + m_dirtyStart)) {
        return MapError(ZVX_FAILURE_SETPOS, GetLastError());
    }
    DWORD written = 0;
    if (!WriteFile(m_file, m_buffer + m_dirtyStart, static_cast<DWORD>(m_dirtyEnd - m_dirtyStart),
                   &written, nullptr)) {
        return MapError(ZVX_FAILURE_WRITE, GetLastError());
    }
    m_dirty = 0;
    // The window restarts at the current position, which may lie before the end of the range just
    // written.
    m_bufferPos += m_bufferIndex;
    m_nextBlockPos = m_bufferPos;
    m_bufferIndex = 0;
    m_blockSize = 0;
    m_dirtyStart = m_bufferSize;
    m_dirtyEnd = 0;
    return static_cast<std::int32_t>(written);
}

std::int32_t Tresk::Flush() {
    ClearError();
    m_transfer = 0;
    m_getDone = 0;
    if ((m_mode & ZVX_MODE_RDWR) == 0) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    }
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (const std::int32_t settled = SettleBits(); settled < 0) return settled;
    if (CanWrite() && m_dirty) {
        const std::int32_t written = WriteBlock();
        return written < 0 ? written : 0;
    }
    // Dropping a clean window makes the next read fetch its bytes from the file again.
    if (m_blockSize > 0) RetireWindow();
    return 0;
}

// Lends a pointer into m_buffer instead of copying, so the bytes hold only until the window is
// loaded or written again. A negative Size lends all unread bytes.
std::int32_t Tresk::GetBlock(unsigned char **Block, std::int32_t Size) {
    ClearError();
    m_transfer = 0;
    if (Block == nullptr || Size == 0) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    // Runs a second time only after a load brought bytes, which the check of the window then
    // finds.
    for (;;) {
        if (!CanRead()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
        if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
        if (const std::int32_t settled = SettleBits(); settled < 0) return settled;
        if (m_blockSize > 0 && m_bufferIndex < m_blockSize) {
            const std::int32_t count = Size > 0 ? std::min(Size, UnreadBytes()) : UnreadBytes();
            *Block = m_buffer + m_bufferIndex;
            m_transfer = count;
            m_bufferIndex += count;
            m_readTransfer += count;
            m_getDone = 1;
            return count;
        }
        if (m_activeBufferSize == 0) return 0;
        if (const std::int32_t loaded = ReadBlock(-1); loaded <= 0) return loaded;
        ClearError();
        m_transfer = 0;
    }
}
