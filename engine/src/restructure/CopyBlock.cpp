// Copying a range within the file of one object, or between the files of two objects.
#include <algorithm>
#include <cstdint>

#include "TreskCores.h"

#include "Scratch.h"

namespace {

// Whether the two ranges of one file overlap, with BlockSize as given; a negative BlockSize
// stands for the rest of the source when the copy goes to a later offset. The block is held
// against the distance between the offsets, so that no sum overflows.
bool Overlap(std::int64_t from, std::int64_t blockSize, std::int64_t to, std::int64_t sourceSize) {
    if (to < from) return blockSize > from - to;
    const std::int64_t length = blockSize < 0 ? sourceSize - from : blockSize;
    return length > to - from;
}

}  // namespace

// Records a failure of another object in this one, with that object's Windows error number.
std::int32_t TreskCores::FailWith(Tresk &self, const Tresk *Origin, std::int32_t Failure) {
    return Origin == &self ? Failure : self.MapError(Failure, Origin->m_error);
}

std::int32_t Tresk::Copy(Tresk *Other, std::int32_t FilePosition, std::int32_t BlockSize,
                         std::int32_t CopyPosition, int Inbound) {
    return static_cast<std::int32_t>(TreskCores::CopyRange(*this, Other, FilePosition, BlockSize,
                                                           CopyPosition, Inbound, Reach::Narrow));
}

std::int64_t Tresk::Copy64(Tresk *Other, std::int64_t FilePosition, std::int64_t BlockSize,
                           std::int64_t CopyPosition, int Inbound) {
    return TreskCores::CopyRange(*this, Other, FilePosition, BlockSize, CopyPosition, Inbound,
                                 Reach::Wide);
}

// The copy core. Each object's size is asked through its own operation, so that a failure is
// recorded there first; a narrow copy needs both files below 2^31 bytes and must leave them so.
std::int64_t TreskCores::CopyRange(Tresk &self, Tresk *Other, std::int64_t FilePosition,
                                   std::int64_t BlockSize, std::int64_t CopyPosition, int Inbound,
                                   Reach Reach) {
    Enter(self, Resets::TransferAndRollBack, Needs::Nothing);
    Tresk *other = Other != nullptr ? Other : &self;
    Tresk *source = Inbound ? other : &self;
    Tresk *destination = Inbound ? &self : other;
    const bool oneFile = source == destination;
    const auto sizeOf = [Reach](Tresk *object) -> std::int64_t {
        return Reach == Reach::Narrow ? object->GetSize() : object->GetSize64();
    };

    const std::int64_t sourceSize = sizeOf(source);
    if (sourceSize < 0) return FailWith(self, source, static_cast<std::int32_t>(sourceSize));
    const std::int64_t destinationSize = sizeOf(destination);
    if (destinationSize < 0) {
        return FailWith(self, destination, static_cast<std::int32_t>(destinationSize));
    }
    if (CopyPosition < 0) {
        CopyPosition = destinationSize;
    } else if (CopyPosition > destinationSize) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (FilePosition < 0 || FilePosition >= sourceSize || BlockSize == 0) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (oneFile) {
        if (Overlap(FilePosition, BlockSize, CopyPosition, sourceSize)) {
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        }
        if ((self.m_mode & ZVX_MODE_RDWR) != ZVX_MODE_RDWR) {
            return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
        }
        if (const std::int32_t flushed = FlushWindow(self); flushed < 0) return flushed;
    } else if (!source->CanRead() || !destination->CanWrite()) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    }

    const std::int64_t rest = sourceSize - FilePosition;
    const std::int64_t length = (BlockSize < 0 || BlockSize > rest) ? rest : BlockSize;
    const std::int64_t largest = Reach == Reach::Narrow ? INT32_MAX : INT64_MAX;
    if (length > largest - CopyPosition) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    std::int32_t chunkSize = std::max(
        {scratch::kLargestChunk, source->m_window.bufferSize, destination->m_window.bufferSize});
    const scratch::Buffer chunk = scratch::AllocateChunk(chunkSize);
    if (chunk == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    if (CopyPosition + length > destinationSize) {
        // The destination's own entry rule first, as any operation on it has.
        std::int32_t grown = Enter(*destination, Resets::TransferAndRollBack, Needs::WritableFile);
        if (grown >= 0) grown = GrowWithRoom(*destination, CopyPosition + length);
        if (grown < 0) return FailWith(self, destination, grown);
    }
    if (oneFile) {
        const std::int32_t moved =
            MoveRange(self, FilePosition, CopyPosition, length, chunk.get(), chunkSize, false);
        return moved < 0 ? moved : length;
    }
    return CopyBetween(self, source, destination, FilePosition, CopyPosition, length, chunk.get(),
                       chunkSize);
}

// Copies through the two objects' own transfers at their positions, then restores both positions
// and active buffer sizes whatever failed; the first failure is the one recorded here.
std::int64_t TreskCores::CopyBetween(Tresk &self, Tresk *Source, Tresk *Destination,
                                     std::int64_t FilePosition, std::int64_t CopyPosition,
                                     std::int64_t Length, unsigned char *Chunk,
                                     std::int32_t ChunkSize) {
    const std::int64_t sourcePosition = Source->GetPosition64();
    if (sourcePosition < 0)
        return FailWith(self, Source, static_cast<std::int32_t>(sourcePosition));
    const std::int64_t destinationPosition = Destination->GetPosition64();
    if (destinationPosition < 0) {
        return FailWith(self, Destination, static_cast<std::int32_t>(destinationPosition));
    }
    const std::int32_t sourceActive = Source->m_window.activeBufferSize;
    const std::int32_t destinationActive = Destination->m_window.activeBufferSize;

    std::int32_t failure = 0;
    std::int32_t error = 0;
    const auto check = [&](Tresk *object, std::int32_t result) {
        if (result >= 0 || failure != 0) return;
        failure = result;
        error = object->m_error;
    };
    // A transfer of Count bytes at Offset that moves fewer fails with Failure.
    const auto transfer = [&](Tresk *object, std::int64_t offset, std::int32_t count,
                              std::int32_t Failure, auto move) {
        std::int32_t moved = object->SetPosition64(offset);
        if (moved >= 0) moved = move();
        if (moved == count) return true;
        failure = Failure;
        error = moved < 0 ? object->m_error : ERROR_INVALID_DATA;
        return false;
    };
    check(Source, Source->SetActiveBufferSize(-1));
    if (failure == 0) check(Destination, Destination->SetActiveBufferSize(-1));
    for (std::int64_t copied = 0; failure == 0 && copied < Length;) {
        const auto count =
            static_cast<std::int32_t>(std::min<std::int64_t>(ChunkSize, Length - copied));
        if (!transfer(Source, FilePosition + copied, count, ZVX_FAILURE_READ,
                      [&] { return Source->GetByte(Chunk, count, -1); }) ||
            !transfer(Destination, CopyPosition + copied, count, ZVX_FAILURE_WRITE,
                      [&] { return Destination->PutByte(Chunk, count, -1); })) {
            break;
        }
        copied += count;
    }
    if (failure == 0) check(Destination, Destination->Flush());
    check(Source, Source->SetPosition64(sourcePosition));
    check(Destination, Destination->SetPosition64(destinationPosition));
    check(Source, Source->SetActiveBufferSize(sourceActive));
    check(Destination, Destination->SetActiveBufferSize(destinationActive));
    return failure != 0 ? self.MapError(failure, error) : Length;
}
