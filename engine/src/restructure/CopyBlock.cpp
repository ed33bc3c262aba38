// Copying a range within the file of one object, or between the files of two objects.
#include <algorithm>
#include <cstdint>

#include "TreskCores.h"

#include "Scratch.h"

namespace {

// Whether the two ranges of one file overlap, with BlockSize as given; a negative BlockSize
// stands for the rest of the source when the copy goes to a later offset.
bool Overlap(std::int64_t from, std::int64_t blockSize, std::int64_t to, std::int64_t sourceSize) {
    if (to < from) return to + blockSize > from;
    const std::int64_t length = blockSize < 0 ? sourceSize - from : blockSize;
    return from + length > to;
}

}  // namespace

// Records a failure of another object in this one, with that object's Windows error number.
std::int32_t TreskCores::FailWith(Tresk &self, const Tresk *Origin, std::int32_t Failure) {
    return Origin == &self ? Failure : self.MapError(Failure, Origin->m_error);
}

std::int32_t Tresk::Copy(Tresk *Other, std::int32_t FilePosition, std::int32_t BlockSize,
                         std::int32_t CopyPosition, int Inbound) {
    TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::Nothing);
    Tresk *other = Other != nullptr ? Other : this;
    Tresk *source = Inbound ? other : this;
    Tresk *destination = Inbound ? this : other;
    const bool oneFile = source == destination;

    const std::int32_t sourceSize = source->GetSize();
    if (sourceSize < 0) return TreskCores::FailWith(*this, source, sourceSize);
    const std::int32_t destinationSize = destination->GetSize();
    if (destinationSize < 0) return TreskCores::FailWith(*this, destination, destinationSize);
    if (CopyPosition < 0) {
        CopyPosition = destinationSize;
    } else if (CopyPosition > destinationSize) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (FilePosition < 0 || FilePosition >= sourceSize || BlockSize == 0) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    if (oneFile) {
        if (Overlap(FilePosition, BlockSize, CopyPosition, sourceSize)) {
            return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        }
        if ((m_mode & ZVX_MODE_RDWR) != ZVX_MODE_RDWR) {
            return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
        }
        if (const std::int32_t flushed = TreskCores::FlushWindow(*this); flushed < 0)
            return flushed;
    } else if (!source->CanRead() || !destination->CanWrite()) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    }

    const std::int32_t rest = sourceSize - FilePosition;
    const std::int32_t length = (BlockSize < 0 || BlockSize > rest) ? rest : BlockSize;
    if (std::int64_t{CopyPosition} + length > INT32_MAX) {
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    std::int32_t chunkSize = std::max(
        {scratch::kLargestChunk, source->m_window.bufferSize, destination->m_window.bufferSize});
    const scratch::Buffer chunk = scratch::AllocateChunk(chunkSize);
    if (chunk == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    if (CopyPosition + length > destinationSize) {
        // The destination's own entry rule first, as any operation on it has.
        std::int32_t grown = TreskCores::Enter(*destination, Resets::TransferAndRollBack,
                                               Needs::WritableFile);
        if (grown >= 0) grown = TreskCores::GrowWithRoom(*destination, CopyPosition + length);
        if (grown < 0) return TreskCores::FailWith(*this, destination, grown);
    }
    if (oneFile) {
        const std::int32_t moved = TreskCores::MoveRange(*this, FilePosition, CopyPosition, length,
                                                         chunk.get(), chunkSize, false);
        return moved < 0 ? moved : length;
    }
    return TreskCores::CopyBetween(*this, source, destination, FilePosition, CopyPosition, length,
                                   chunk.get(), chunkSize);
}

// Copies through the two objects' own typed transfers, then restores both positions and active
// buffer sizes whatever failed; the first failure is the one recorded here.
std::int32_t TreskCores::CopyBetween(Tresk &self, Tresk *Source, Tresk *Destination,
                                     std::int32_t FilePosition, std::int32_t CopyPosition,
                                     std::int32_t Length, unsigned char *Chunk,
                                     std::int32_t ChunkSize) {
    const std::int32_t sourcePosition = Source->GetPosition();
    if (sourcePosition < 0) return FailWith(self, Source, sourcePosition);
    const std::int32_t destinationPosition = Destination->GetPosition();
    if (destinationPosition < 0) return FailWith(self, Destination, destinationPosition);
    const std::int32_t sourceActive = Source->m_window.activeBufferSize;
    const std::int32_t destinationActive = Destination->m_window.activeBufferSize;

    std::int32_t failure = 0;
    std::int32_t error = 0;
    const auto check = [&](Tresk *object, std::int32_t result) {
        if (result >= 0 || failure != 0) return;
        failure = result;
        error = object->m_error;
    };
    check(Source, Source->SetActiveBufferSize(-1));
    if (failure == 0) check(Destination, Destination->SetActiveBufferSize(-1));
    for (std::int32_t copied = 0; failure == 0 && copied < Length;) {
        const std::int32_t count = std::min(ChunkSize, Length - copied);
        const std::int32_t got = Source->GetByte(Chunk, count, FilePosition + copied);
        if (got != count) {
            failure = ZVX_FAILURE_READ;
            error = got < 0 ? Source->m_error : ERROR_INVALID_DATA;
            break;
        }
        const std::int32_t put = Destination->PutByte(Chunk, got, CopyPosition + copied);
        if (put != got) {
            failure = ZVX_FAILURE_WRITE;
            error = put < 0 ? Destination->m_error : ERROR_INVALID_DATA;
            break;
        }
        copied += count;
    }
    if (failure == 0) check(Destination, Destination->Flush());
    check(Source, Source->SetPosition(sourcePosition));
    check(Destination, Destination->SetPosition(destinationPosition));
    check(Source, Source->SetActiveBufferSize(sourceActive));
    check(Destination, Destination->SetActiveBufferSize(destinationActive));
    return failure != 0 ? self.MapError(failure, error) : Length;
}

std::int64_t Tresk::Copy64(Tresk *Other, std::int64_t FilePosition, std::int64_t BlockSize,
                           std::int64_t CopyPosition, int Inbound) {
    return Copy(Other, TreskCores::Narrowed(FilePosition), TreskCores::Narrowed(BlockSize),
                TreskCores::Narrowed(CopyPosition), Inbound);
}
