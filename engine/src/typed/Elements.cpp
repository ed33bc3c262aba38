// The two element engines, GetBinaryAlloc and PutBinary, and the wrappers that are not inline.
#include <algorithm>
#include <cstdint>

#include "TreskCores.h"

// A read needs the read bit and a bound file.
std::int32_t TreskCores::CheckReadable(Tresk &self) {
    // The mode is tested before the binding, so an object that fails both reports
    // ERROR_INVALID_ACCESS.
    if (!self.CanRead()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    return 0;
}

// The start of an element transfer: a move to FilePosition when it is 0 or more, which needs a
// file below 2^31 bytes, else the settling of the bit state at the current position.
std::int32_t TreskCores::StartTransfer(Tresk &self, std::int32_t FilePosition) {
    self.m_window.CloseRun();
    const std::int32_t result =
        FilePosition >= 0 ? Move(self, FilePosition, Reach::Narrow) : SettleBits(self);
    // SettleBits can return a positive bit count, which is folded into 0 so that it is not taken
    // for a number of elements.
    return result < 0 ? result : 0;
}

// Returns the number of whole elements read, which may be fewer than asked at the end of the file,
// or a negative failure. When *Buffer is null the memory is allocated here and passes to the
// caller; otherwise it must have room for NumberOfElements * ElementSize bytes.
std::int32_t Tresk::GetBinaryAlloc(void **Buffer, std::int32_t NumberOfElements,
                                   std::int32_t ElementSize, std::int32_t FilePosition) {
    const bool valid = Buffer != nullptr && NumberOfElements > 0 && ElementSize > 0;
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::Transfer, Needs::ReadableFile, valid);
        entered < 0) {
        return entered;
    }
    return TreskCores::ReadElements(*this, Buffer, NumberOfElements, ElementSize, FilePosition);
}

// The element cores with the checks of the element engines, for the variant transfers.
std::int32_t TreskCores::ReadChecked(Tresk &self, void **Buffer, std::int32_t NumberOfElements,
                                     std::int32_t ElementSize, std::int32_t FilePosition) {
    const bool valid = Buffer != nullptr && NumberOfElements > 0 && ElementSize > 0;
    if (const std::int32_t refused = Refuse(self, Needs::ReadableFile, valid); refused < 0) {
        return refused;
    }
    return ReadElements(self, Buffer, NumberOfElements, ElementSize, FilePosition);
}

std::int32_t TreskCores::WriteChecked(Tresk &self, const void *Buffer,
                                      std::int32_t NumberOfElements, std::int32_t ElementSize,
                                      std::int32_t FilePosition) {
    const bool valid = Buffer != nullptr && NumberOfElements > 0 && ElementSize > 0;
    if (const std::int32_t refused = Refuse(self, Needs::WritableFile, valid); refused < 0) {
        return refused;
    }
    return WriteElements(self, Buffer, NumberOfElements, ElementSize, FilePosition);
}

// The element read core: GetBinaryAlloc once its arguments, mode and file are checked.
std::int32_t TreskCores::ReadElements(Tresk &self, void **Buffer, std::int32_t NumberOfElements,
                                      std::int32_t ElementSize, std::int32_t FilePosition) {
    if (const std::int32_t started = StartTransfer(self, FilePosition); started < 0) return started;
    Tresk::Window &window = self.m_window;

    // The product is formed in 64 bits: 70000 elements of 70000 bytes would overflow 32.
    const std::int64_t byteCount = static_cast<std::int64_t>(NumberOfElements) * ElementSize;
    // Remembered now because *Buffer is about to change: release may free only memory allocated
    // here, never the caller's own.
    const bool allocated = *Buffer == nullptr;
    if (allocated) {
        *Buffer = tresk_memory::Allocate(static_cast<std::size_t>(byteCount));
        if (*Buffer == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    }
    const auto release = [&] {
        if (!allocated) return;
        tresk_memory::Release(*Buffer);
        *Buffer = nullptr;
    };

    auto *destination = static_cast<unsigned char *>(*Buffer);
    std::int64_t copied = 0;
    // Starts positive so that a request met without ReadBlock is not mistaken for a failure.
    std::int32_t loaded = 1;
    // Each pass tries the window first, then a direct read into the destination, then a new block.
    // The direct read is tried only once the window is empty, or bytes would arrive out of file
    // order.
    while (copied < byteCount) {
        if (window.Unread() > 0) {
            const auto part = static_cast<std::int32_t>(
                std::min<std::int64_t>(window.Unread(), byteCount - copied));
            TakeBytes(self, destination + copied, part);
            copied += part;
            continue;
        }
        const std::int32_t direct =
            ReadBeyondWindow(self, destination + copied, byteCount - copied);
        if (direct < 0) {
            loaded = direct;
            break;
        }
        if (direct > 0) {
            copied += direct;
            continue;
        }
        // ReadBlock takes a 32-bit count, so a larger remainder is capped and the loop comes back
        // for the rest. The count matters only without an active buffer.
        const std::int64_t needed = std::min<std::int64_t>(byteCount - copied, INT32_MAX);
        loaded =
            self.ReadBlock(window.activeBufferSize > 0 ? -1 : static_cast<std::int32_t>(needed));
        // Zero is the end of the file and keeps what was copied; a negative value is a failure and
        // discards the buffer allocated here.
        if (loaded <= 0) break;
    }
    if (loaded < 0) {
        release();
        return loaded;
    }

    // A whole request needs no division: the common case of small reads stays cheap.
    const bool whole = copied == byteCount;
    // With 4-byte elements and 10 bytes copied, count is 2 and the partial remainder below is 2
    // bytes.
    const auto count = whole ? NumberOfElements : static_cast<std::int32_t>(copied / ElementSize);
    // Only whole elements are reversed, so the bytes of a partial one stay in stored order behind
    // them.
    if (self.IsBigEndian() && ElementSize > 1) {
        self.ChangeByteOrder(*Buffer, nullptr, ElementSize, count);
    }
    // The bytes of an incomplete element are given back, so that the position ends right after the
    // last whole element.
    if (const auto partial = whole ? 0 : static_cast<std::int32_t>(copied % ElementSize);
        partial > 0) {
        if (const std::int32_t rolledBack = GiveBack(self, partial); rolledBack < 0) {
            release();
            return rolledBack;
        }
    }
    // With no whole element the memory allocated here is freed and *Buffer is null again, so a
    // result of 0 leaves the caller nothing to release.
    if (count == 0) release();
    return count;
}

// Returns NumberOfElements or a negative failure; a short count is never reported, even if part of
// the data was put before the failure.
std::int32_t Tresk::PutBinary(const void *Buffer, std::int32_t NumberOfElements,
                              std::int32_t ElementSize, std::int32_t FilePosition) {
    const bool valid = Buffer != nullptr && NumberOfElements > 0 && ElementSize > 0;
    if (const std::int32_t entered =
            TreskCores::Enter(*this, Resets::TransferAndRollBack, Needs::WritableFile, valid);
        entered < 0) {
        return entered;
    }
    return TreskCores::WriteElements(*this, Buffer, NumberOfElements, ElementSize, FilePosition);
}

// The element write core: PutBinary once its arguments, mode and file are checked.
std::int32_t TreskCores::WriteElements(Tresk &self, const void *Buffer,
                                       std::int32_t NumberOfElements, std::int32_t ElementSize,
                                       std::int32_t FilePosition) {
    if (const std::int32_t started = StartTransfer(self, FilePosition); started < 0) return started;
    Tresk::Window &window = self.m_window;

    const std::int64_t byteCount = static_cast<std::int64_t>(NumberOfElements) * ElementSize;

    // Elements to reverse are reversed into a copy: one element on the stack, more on the heap.
    const auto *source = static_cast<const unsigned char *>(Buffer);
    unsigned char single[Tresk::kWidestReversedElement];
    unsigned char *reversed = nullptr;
    // The width limit matches that of ChangeByteOrder, which would leave the copy unfilled for
    // wider elements; those are written in the order given.
    if (self.IsBigEndian() && ElementSize >= 2 && ElementSize <= Tresk::kWidestReversedElement) {
        reversed =
            NumberOfElements == 1
                ? single
                : tresk_memory::AllocateArray<unsigned char>(static_cast<std::size_t>(byteCount));
        if (reversed == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
        // The const_cast holds because ChangeByteOrder writes only to the target when one is
        // given, so the caller's data stays unchanged.
        self.ChangeByteOrder(const_cast<void *>(Buffer), reversed, ElementSize, NumberOfElements);
        source = reversed;
    }

    const std::int32_t limit = window.WriteLimit();
    std::int64_t put = 0;
    std::int32_t failure = 0;
    while (put < byteCount) {
        // With room for 100 bytes and 250 to put, the first pass puts 100, the next retires the
        // full window, and later passes go on from byte 100.
        if (window.bufferIndex < limit) {
            const auto part = static_cast<std::int32_t>(
                std::min<std::int64_t>(limit - window.bufferIndex, byteCount - put));
            PutBytes(self, source + put, part);
            put += part;
        } else if ((failure = RetireWindow(self)) < 0) {
            break;
        }
    }
    // Without an active buffer the bytes are written before returning, even after a failure above.
    // WriteBlock may replace the stored error, so the earlier one is saved and mapped again: the
    // first failure is the one reported.
    if (window.activeBufferSize == 0) {
        const std::int32_t putError = self.m_error;
        const std::int32_t written = self.WriteBlock();
        if (failure < 0) {
            self.MapError(failure, putError);
        } else if (written < 0) {
            failure = written;
        }
    }
    // The stack array must not reach Release, which is for memory from tresk_memory.
    if (reversed != single) tresk_memory::Release(reversed);
    return failure < 0 ? failure : NumberOfElements;
}

// A null Buffer has to be refused here: GetBinaryAlloc would see a valid address holding a null
// pointer and allocate memory that the caller never receives. The refusal does not reach Enter,
// hence the reset of the transfer.
std::int32_t TreskCores::GetInto(Tresk &self, void *Buffer, std::int32_t NumberOfElements,
                                 std::int32_t ElementSize, std::int32_t FilePosition) {
    self.m_transfer = 0;
    if (Buffer == nullptr) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    return self.GetBinaryAlloc(&Buffer, NumberOfElements, ElementSize, FilePosition);
}

// The element size comes from the pointer type. A null Buffer is passed on so that GetBinaryAlloc
// reports it with its usual checks.
template <typename Element>
std::int32_t TreskCores::GetAllocAs(Tresk &self, Element **Buffer, std::int32_t NumberOfElements,
                                    std::int32_t FilePosition) {
    if (Buffer == nullptr) {
        return self.GetBinaryAlloc(nullptr, NumberOfElements, sizeof(Element), FilePosition);
    }
    // An Element ** cannot be passed as a void **, so a local pointer stands between. It is copied
    // back on failure too, since the read may have allocated and released in the meantime.
    void *destination = *Buffer;
    const std::int32_t result =
        self.GetBinaryAlloc(&destination, NumberOfElements, sizeof(Element), FilePosition);
    *Buffer = static_cast<Element *>(destination);
    return result;
}

std::int32_t Tresk::GetBinary(void *Buffer, std::int32_t NumberOfElements, std::int32_t ElementSize,
                              std::int32_t FilePosition) {
    return TreskCores::GetInto(*this, Buffer, NumberOfElements, ElementSize, FilePosition);
}

// The run is opened after the transfer because StartTransfer closes one that is open. It is opened
// whether or not the read succeeded, and the result is that of the read alone.
std::int32_t Tresk::GetThenRun(void *Buffer, std::int32_t NumberOfElements,
                               std::int32_t ElementSize, std::int32_t FilePosition) {
    const std::int32_t result = GetBinary(Buffer, NumberOfElements, ElementSize, FilePosition);
    OpenReadRun();
    return result;
}

// The counterpart for writing: the run follows the put even when that failed, and only the result
// of the put is returned.
std::int32_t Tresk::PutThenRun(const void *Buffer, std::int32_t NumberOfElements,
                               std::int32_t ElementSize, std::int32_t FilePosition) {
    const std::int32_t result = PutBinary(Buffer, NumberOfElements, ElementSize, FilePosition);
    OpenWriteRun();
    return result;
}

// One-byte elements are never reversed, whatever the byte order of the object.
std::int32_t Tresk::GetByteAlloc(unsigned char **Buffer, std::int32_t NumberOfElements,
                                 std::int32_t FilePosition) {
    return TreskCores::GetAllocAs(*this, Buffer, NumberOfElements, FilePosition);
}

std::int32_t Tresk::GetShortAlloc(std::int16_t **Buffer, std::int32_t NumberOfElements,
                                  std::int32_t FilePosition) {
    return TreskCores::GetAllocAs(*this, Buffer, NumberOfElements, FilePosition);
}

// An element is 4 bytes here on every platform, whatever the size of the native long.
std::int32_t Tresk::GetLongAlloc(std::int32_t **Buffer, std::int32_t NumberOfElements,
                                 std::int32_t FilePosition) {
    return TreskCores::GetAllocAs(*this, Buffer, NumberOfElements, FilePosition);
}

// On a big-endian object the 4 bytes are reversed in the buffer as raw memory, before they are
// ever read as a float.
std::int32_t Tresk::GetFloatAlloc(float **Buffer, std::int32_t NumberOfElements,
                                  std::int32_t FilePosition) {
    return TreskCores::GetAllocAs(*this, Buffer, NumberOfElements, FilePosition);
}

// NumberOfElements counts doubles, not bytes: 3 asks for 24 bytes, and a file with 20 left yields
// 2 and gives 4 bytes back.
std::int32_t Tresk::GetDoubleAlloc(double **Buffer, std::int32_t NumberOfElements,
                                   std::int32_t FilePosition) {
    return TreskCores::GetAllocAs(*this, Buffer, NumberOfElements, FilePosition);
}
