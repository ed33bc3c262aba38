// Inserting a gap into the file and removing a range from it, moving the tail on the handle.
#include <cstdint>

#include "TreskCores.h"

#include "Scratch.h"

std::int32_t Tresk::Expand(std::int32_t FilePosition, std::int32_t BlockSize) {
    return static_cast<std::int32_t>(
        TreskCores::ExpandAt(*this, FilePosition, BlockSize, Reach::Narrow));
}

std::int64_t Tresk::Expand64(std::int64_t FilePosition, std::int64_t BlockSize) {
    return TreskCores::ExpandAt(*this, FilePosition, BlockSize, Reach::Wide);
}

// The expand core: a gap of BlockSize bytes at FilePosition (negative: the end). Returns the new
// size; a narrow one must stay below 2^31 bytes.
std::int64_t TreskCores::ExpandAt(Tresk &self, std::int64_t FilePosition, std::int64_t BlockSize,
                                  Reach Reach) {
    if (const std::int32_t entered =
            Enter(self, Resets::TransferAndRollBack, Needs::Nothing, BlockSize > 0);
        entered < 0) {
        return entered;
    }
    const std::int64_t size = BoundSize(self, Reach);
    if (size < 0) return size;
    const std::int64_t largest = Reach == Reach::Narrow ? INT32_MAX : INT64_MAX;
    if (FilePosition > size || BlockSize > largest - size) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    const std::int64_t position = FilePosition < 0 ? size : FilePosition;
    if (const std::int32_t grown = GrowWithRoom(self, size + BlockSize); grown < 0) return grown;
    const std::int64_t tail = size - position;
    if (tail == 0) return size + BlockSize;
    const std::int64_t newSize = BoundSize(self, Reach::Wide);
    if (newSize < 0) return newSize;

    std::int32_t chunkSize = scratch::kLargestChunk;
    const scratch::Buffer chunk = scratch::AllocateChunk(chunkSize);
    if (chunk == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    const std::int32_t moved =
        MoveRange(self, position, newSize - tail, tail, chunk.get(), chunkSize, true);
    return moved < 0 ? moved : newSize;
}

std::int32_t Tresk::Shrink(std::int32_t FilePosition, std::int32_t BlockSize) {
    return static_cast<std::int32_t>(
        TreskCores::ShrinkAt(*this, FilePosition, BlockSize, Reach::Narrow));
}

std::int64_t Tresk::Shrink64(std::int64_t FilePosition, std::int64_t BlockSize) {
    return TreskCores::ShrinkAt(*this, FilePosition, BlockSize, Reach::Wide);
}

// The shrink core: BlockSize bytes removed at FilePosition (negative: the last ones). Returns the
// new size.
std::int64_t TreskCores::ShrinkAt(Tresk &self, std::int64_t FilePosition, std::int64_t BlockSize,
                                  Reach Reach) {
    if (const std::int32_t entered =
            Enter(self, Resets::TransferAndRollBack, Needs::Nothing, BlockSize > 0);
        entered < 0) {
        return entered;
    }
    const std::int64_t size = BoundSize(self, Reach);
    if (size < 0) return size;
    if (FilePosition > size) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // The last BlockSize bytes go; a block as large as the file takes all of it.
    if (FilePosition < 0 || FilePosition == size) {
        const std::int64_t kept = BlockSize >= size ? 0 : size - BlockSize;
        const std::int32_t cut = WritableResize(self, kept);
        return cut < 0 ? cut : kept;
    }
    if (BlockSize >= size - FilePosition) {
        const std::int32_t cut = WritableResize(self, FilePosition);
        return cut < 0 ? cut : FilePosition;
    }
    if (const std::int32_t flushed = FlushWindow(self); flushed < 0) return flushed;

    std::int32_t chunkSize = scratch::kLargestChunk;
    const scratch::Buffer chunk = scratch::AllocateChunk(chunkSize);
    if (chunk == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    const std::int64_t tail = size - FilePosition - BlockSize;
    const std::int32_t moved = MoveRange(self, FilePosition + BlockSize, FilePosition, tail,
                                         chunk.get(), chunkSize, false);
    if (moved < 0) return moved;
    const std::int32_t cut = WritableResize(self, size - BlockSize);
    return cut < 0 ? cut : size - BlockSize;
}
