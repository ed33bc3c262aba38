// The read/write position: where it is, moving it, and rolling reads back.
#include <algorithm>

#include "TreskHelpers.h"

// Works out the file position from the buffer window and moves it, using the window's start plus
// the cursor inside it as the one source of truth. SetPosition and Skip turn their argument into
// an absolute target, settle pending bits and hand over to MoveTo, and UnGet goes back through
// Skip. A cursor outside 0 to blockSize is reported as invalid data instead of giving a position.
std::int32_t Tresk::GetPosition() {
    if (const std::int32_t entered = TreskHelpers::Enter(*this, Resets::Nothing, Needs::File);
        entered < 0) {
        return entered;
    }
    if (m_window.bufferIndex < 0 || m_window.bufferIndex > m_window.blockSize) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    }
    return m_window.bufferPos + m_window.bufferIndex;
}

// Moves to Target: inside the window only the cursor moves and ResultInside is returned; outside
// it the window is flushed and starts again at Target.
std::int32_t TreskHelpers::MoveTo(Tresk &self, std::int32_t Target, std::int32_t ResultInside) {
    // The end of the block counts as outside: with bufferPos 100 and blockSize 50, target 149 sets
    // the cursor to 49, while 150 flushes.
    Tresk::Window &window = self.m_window;
    if (window.bufferPos <= Target && Target - window.bufferPos < window.blockSize) {
        window.MoveCursor(Target - window.bufferPos);
        return ResultInside;
    }
    // Flush has to come first, because WriteBlock places modified bytes relative to bufferPos,
    // which StartAt changes.
    if (const std::int32_t flushed = self.Flush(); flushed < 0) return flushed;
    window.StartAt(Target);
    return 0;
}

std::int32_t Tresk::SetPosition(std::int32_t FilePosition) {
    if (const std::int32_t entered =
            TreskHelpers::Enter(*this, Resets::TransferAndRollBack, Needs::File);
        entered < 0) {
        return entered;
    }
    const std::int32_t size = GetSize();
    if (size < 0) return size;
    if (FilePosition > size) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // A negative position means the end of the file; a position equal to the size is allowed.
    const std::int32_t target = FilePosition < 0 ? size : FilePosition;
    const std::int32_t completedBits = TreskHelpers::SettleBits(*this);
    if (completedBits < 0) return completedBits;
    return TreskHelpers::MoveTo(*this, target, completedBits);
}

std::int32_t Tresk::Skip(std::int32_t Offset) {
    if (const std::int32_t entered =
            TreskHelpers::Enter(*this, Resets::TransferAndRollBack, Needs::File);
        entered < 0) {
        return entered;
    }
    const std::int32_t position = GetPosition();
    if (position < 0) return position;
    const std::int32_t size = GetSize();
    if (size < 0) return size;

    std::int32_t distance;
    std::int32_t target;
    if (Offset < 0) {
        if (position == 0) return 0;
        // Widened to 64 bits because the smallest 32-bit offset has no positive counterpart. From
        // position 10, an offset of -25 gives distance 10 and target 0.
        distance = static_cast<std::int32_t>(
            std::min<std::int64_t>(position, -static_cast<std::int64_t>(Offset)));
        target = position - distance;
    } else {
        // Cannot go negative, as GetSize counts the window's end and the cursor lies within the
        // window.
        distance = std::min(size - position, Offset);
        target = position + distance;
    }
    if (const std::int32_t settled = TreskHelpers::SettleBits(*this); settled < 0) return settled;
    if (const std::int32_t moved = TreskHelpers::MoveTo(*this, target, 0); moved < 0) return moved;
    return distance;
}

std::int32_t Tresk::UnGet(std::int32_t Size) {
    if (const std::int32_t entered =
            TreskHelpers::Enter(*this, Resets::Nothing, Needs::ReadableFile);
        entered < 0) {
        return entered;
    }
    if (!m_getDone) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    // Saved before Skip, which enters with a reset of the transfer count.
    const std::int32_t transfer = m_transfer;
    if (transfer <= 0) return 0;
    const std::int32_t amount = Size < 0 ? transfer : std::min(Size, transfer);
    const std::int32_t moved = Skip(-amount);
    if (moved < 0) return moved;
    // A shorter move means that the start of the file was reached before the counted bytes were
    // undone.
    if (moved != amount) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    m_transfer = transfer - amount;
    return amount;
}
