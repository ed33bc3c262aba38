// Inserting a gap into the file and removing a range from it, moving the tail on the handle.
#include <cstdint>

#include "TreskCores.h"

#include "Scratch.h"

std::int32_t Tresk::Expand(std::int32_t FilePosition, std::int32_t BlockSize) {
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::Nothing, BlockSize > 0);
        entered < 0) {
        return entered;
    }
    const std::int32_t size = TreskCores::BoundSize(*this);
    if (size < 0) return size;
    if (FilePosition > size || std::int64_t{size} + BlockSize > INT32_MAX) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    const std::int32_t position = FilePosition < 0 ? size : FilePosition;
    if (const std::int32_t grown = TreskCores::GrowWithRoom(*this, size + BlockSize); grown < 0)
        return grown;
    const std::int32_t tail = size - position;
    if (tail == 0) return size + BlockSize;
    const std::int32_t newSize = TreskCores::BoundSize(*this);
    if (newSize < 0) return newSize;

    std::int32_t chunkSize = scratch::kLargestChunk;
    const scratch::Buffer chunk = scratch::AllocateChunk(chunkSize);
    if (chunk == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    const std::int32_t moved =
        TreskCores::MoveRange(*this, position, newSize - tail, tail, chunk.get(), chunkSize, true);
    return moved < 0 ? moved : newSize;
}

std::int32_t Tresk::Shrink(std::int32_t FilePosition, std::int32_t BlockSize) {
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::Nothing, BlockSize > 0);
        entered < 0) {
        return entered;
    }
    const std::int32_t size = TreskCores::BoundSize(*this);
    if (size < 0) return size;
    if (FilePosition > size) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // The last BlockSize bytes go; a block as large as the file takes all of it.
    if (FilePosition < 0 || FilePosition == size) {
        const std::int32_t kept = BlockSize >= size ? 0 : size - BlockSize;
        const std::int32_t cut = TreskCores::WritableResize(*this, kept);
        return cut < 0 ? cut : kept;
    }
    if (BlockSize >= size - FilePosition) {
        const std::int32_t cut = TreskCores::WritableResize(*this, FilePosition);
        return cut < 0 ? cut : FilePosition;
    }
    if (const std::int32_t flushed = TreskCores::FlushWindow(*this); flushed < 0) return flushed;

    std::int32_t chunkSize = scratch::kLargestChunk;
    const scratch::Buffer chunk = scratch::AllocateChunk(chunkSize);
    if (chunk == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    const std::int32_t tail = size - FilePosition - BlockSize;
    const std::int32_t moved = TreskCores::MoveRange(*this, FilePosition + BlockSize, FilePosition,
                                                     tail, chunk.get(), chunkSize, false);
    if (moved < 0) return moved;
    const std::int32_t cut = TreskCores::WritableResize(*this, size - BlockSize);
    return cut < 0 ? cut : size - BlockSize;
}

std::int64_t Tresk::Expand64(std::int64_t FilePosition, std::int64_t BlockSize) {
    return Expand(TreskCores::Narrowed(FilePosition), TreskCores::Narrowed(BlockSize));
}

std::int64_t Tresk::Shrink64(std::int64_t FilePosition, std::int64_t BlockSize) {
    return Shrink(TreskCores::Narrowed(FilePosition), TreskCores::Narrowed(BlockSize));
}
