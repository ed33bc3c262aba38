// The read/write position: where it is, moving it, and rolling reads back.
#include <algorithm>

#include "TreskCores.h"

std::int32_t Tresk::GetPosition() {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::File);
        entered < 0) {
        return entered;
    }
    const std::int64_t position = TreskCores::Position(*this);
    if (position > INT32_MAX) return MapError(ZVX_FAILURE_GETPOS, ERROR_FILE_TOO_LARGE);
    return static_cast<std::int32_t>(position);
}

std::int64_t Tresk::GetPosition64() {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::File);
        entered < 0) {
        return entered;
    }
    return TreskCores::Position(*this);
}

// The position, or -1 / 13 when the cursor has left the window.
std::int64_t TreskCores::Position(Tresk &self) {
    Tresk::Window &window = self.m_window;
    window.CloseRun();
    if (window.bufferIndex < 0 || window.bufferIndex > window.blockSize) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    }
    return window.Position();
}

// Moves to Target: inside the window only the cursor moves and ResultInside is returned; outside
// it the window is flushed and starts again at Target.
std::int32_t TreskCores::MoveTo(Tresk &self, std::int64_t Target, std::int32_t ResultInside) {
    Tresk::Window &window = self.m_window;
    if (window.bufferPos <= Target && Target - window.bufferPos < window.blockSize) {
        window.MoveCursor(static_cast<std::int32_t>(Target - window.bufferPos));
        return ResultInside;
    }
    if (const std::int32_t flushed = FlushWindow(self); flushed < 0) return flushed;
    window.StartAt(Target);
    return 0;
}

// The move core: to FilePosition, or to the end of the file when it is negative. A move resets
// the transfer and the roll-back. Returns the bits of a partial written byte that a move inside
// the window had to complete, 0, or a failure.
std::int32_t TreskCores::Move(Tresk &self, std::int64_t FilePosition, Reach Reach) {
    self.m_transfer = 0;
    self.m_getDone = 0;
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    const std::int64_t size = SizeFor(self, FilePosition < 0 ? INT64_MAX : FilePosition, Reach);
    if (size < 0) return static_cast<std::int32_t>(size);
    if (FilePosition > size) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    const std::int64_t target = FilePosition < 0 ? size : FilePosition;
    const std::int32_t completedBits = SettleBits(self);
    if (completedBits < 0) return completedBits;
    return MoveTo(self, target, completedBits);
}

std::int32_t Tresk::SetPosition(std::int32_t FilePosition) {
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::File);
        entered < 0) {
        return entered;
    }
    return TreskCores::Move(*this, FilePosition, Reach::Narrow);
}

std::int32_t Tresk::SetPosition64(std::int64_t FilePosition) {
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::File);
        entered < 0) {
        return entered;
    }
    return TreskCores::Move(*this, FilePosition, Reach::Wide);
}

// The skip core: by Offset, clamped at the start and at the end of the file. Returns the distance
// moved or a failure.
std::int64_t TreskCores::SkipBy(Tresk &self, std::int64_t Offset, Reach Reach) {
    self.m_transfer = 0;
    self.m_getDone = 0;
    const std::int64_t position = Position(self);
    if (position < 0) return position;
    const std::int64_t ahead = std::clamp<std::int64_t>(Offset, 0, INT64_MAX - position);
    const std::int64_t size = SizeFor(self, position + ahead, Reach);
    if (size < 0) return size;

    if (Offset < 0 && position == 0) return 0;
    // A negative offset reaches back at most to the start; -INT64_MIN does not exist, and any
    // position is nearer.
    const std::int64_t distance = Offset < 0 ? std::min(position, -std::max(Offset, -INT64_MAX))
                                             : std::min(size - position, Offset);
    const std::int64_t target = Offset < 0 ? position - distance : position + distance;
    if (const std::int32_t settled = SettleBits(self); settled < 0) return settled;
    if (const std::int32_t moved = MoveTo(self, target, 0); moved < 0) return moved;
    return distance;
}

std::int32_t Tresk::Skip(std::int32_t Offset) {
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::File);
        entered < 0) {
        return entered;
    }
    return static_cast<std::int32_t>(TreskCores::SkipBy(*this, Offset, Reach::Narrow));
}

std::int64_t Tresk::Skip64(std::int64_t Offset) {
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::File);
        entered < 0) {
        return entered;
    }
    return TreskCores::SkipBy(*this, Offset, Reach::Wide);
}

// The roll-back core: gives back Size bytes of the last read (all of it when negative), once. It
// works at any position, as every transfer at the current position does.
std::int32_t TreskCores::GiveBack(Tresk &self, std::int32_t Size) {
    if (!self.m_getDone) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    const std::int32_t transfer = self.m_transfer;
    if (transfer <= 0) return 0;
    const std::int32_t amount = Size < 0 ? transfer : std::min(Size, transfer);
    const std::int64_t moved = SkipBy(self, -amount, Reach::Wide);
    if (moved < 0) return static_cast<std::int32_t>(moved);
    if (moved != amount) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    self.m_transfer = transfer - amount;
    return amount;
}

std::int32_t Tresk::UnGet(std::int32_t Size) {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::ReadableFile);
        entered < 0) {
        return entered;
    }
    return TreskCores::GiveBack(*this, Size);
}
