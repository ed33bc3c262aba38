// The read/write position: where it is, moving it, and rolling reads back.
#include <algorithm>

#include <tresk/Tresk.h>

// The file position is the window's start plus the cursor. A cursor equal to the block size is
// valid and means just past the window's last byte.
std::int32_t Tresk::GetPosition() {
    ClearError();
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (m_bufferIndex < 0 || m_bufferIndex > m_blockSize) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    }
    return m_bufferPos + m_bufferIndex;
}

// Moves to Target: inside the window only the cursor moves and ResultInside is returned; outside
// it the window is flushed and starts again at Target.
std::int32_t Tresk::MoveTo(std::int32_t Target, std::int32_t ResultInside) {
    // The window's end counts as outside: with a start of 100 and 50 bytes, 149 only sets the
    // cursor to 49, while 150 flushes. Subtracting instead of adding start and size keeps the test
    // from overflowing near the largest position.
    if (m_bufferPos <= Target && Target - m_bufferPos < m_blockSize) {
        m_bufferIndex = Target - m_bufferPos;
        return ResultInside;
    }
    if (const std::int32_t flushed = Flush(); flushed < 0) return flushed;
    m_bufferPos = Target;
    m_nextBlockPos = Target;
    return 0;
}

// A negative position means the end of the file, and the end itself is the furthest target
// allowed. Returns the number of written bits completed if the target lies in the window,
// otherwise 0.
std::int32_t Tresk::SetPosition(std::int32_t FilePosition) {
    ClearError();
    m_transfer = 0;
    m_getDone = 0;
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    const std::int32_t size = GetSize();
    if (size < 0) return size;
    if (FilePosition > size) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    const std::int32_t target = FilePosition < 0 ? size : FilePosition;
    // Pending bits belong to the old position, so they are settled before the cursor moves.
    const std::int32_t completedBits = SettleBits();
    if (completedBits < 0) return completedBits;
    return MoveTo(target, completedBits);
}

// Moves relative to the position and stops at either end of the file, returning the distance
// covered. From 10, an offset of -25 covers 10; from 90 in a file of 100, an offset of 20 also
// covers 10.
std::int32_t Tresk::Skip(std::int32_t Offset) {
    ClearError();
    m_transfer = 0;
    m_getDone = 0;
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    const std::int32_t position = GetPosition();
    if (position < 0) return position;
    const std::int32_t size = GetSize();
    if (size < 0) return size;

    std::int32_t distance;
    std::int32_t target;
    if (Offset < 0) {
        if (position == 0) return 0;
        // Widened to 64 bits because the lowest 32-bit offset has no positive counterpart.
        distance = static_cast<std::int32_t>(
            std::min<std::int64_t>(position, -static_cast<std::int64_t>(Offset)));
        target = position - distance;
    } else {
        distance = std::min(size - position, Offset);
        target = position + distance;
    }
    if (const std::int32_t settled = SettleBits(); settled < 0) return settled;
    if (const std::int32_t moved = MoveTo(target, 0); moved < 0) return moved;
    return distance;
}

std::int32_t Tresk::UnGet(std::int32_t Size) {
    ClearError();
    if (!CanRead()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (!m_getDone) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    // Saved because Skip sets m_transfer to 0.
    const std::int32_t transfer = m_transfer;
    if (transfer <= 0) return 0;
    const std::int32_t amount = Size < 0 ? transfer : std::min(Size, transfer);
    const std::int32_t moved = Skip(-amount);
    if (moved < 0) return moved;
    if (moved != amount) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    // What remains of the read: after 8 bytes, rolling back 3 leaves 5.
    m_transfer = transfer - amount;
    return amount;
}
