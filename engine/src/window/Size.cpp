// The logical size of the file and changing it.
#include <algorithm>
#include <cstdint>

#include "TreskCores.h"

#include "SplitOffset.h"

using winapi::GetFileSize;
using winapi::GetLastError;
using winapi::INVALID_FILE_SIZE;
using winapi::SetEndOfFile;

namespace {

// The system's size of the file with its high part, or -1 with the last error set.
std::int64_t SystemSize(HANDLE file) {
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    if (split_offset::Failed(low, INVALID_FILE_SIZE)) return -1;
    return split_offset::Joined(low, high);
}

}  // namespace

// The larger of the system's size as last learnt and the end of the window: bytes put in the
// window count before they are written.
std::int64_t TreskCores::LogicalSize(const Tresk &self) {
    return std::max(self.m_systemSize, self.m_window.bufferPos + self.m_window.blockSize);
}

// A failure stays as it is.
std::int64_t TreskCores::Within(Tresk &self, Reach Reach, std::int64_t Size) {
    if (Reach == Reach::Narrow && Size > INT32_MAX) {
        return self.MapError(ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE);
    }
    return Size;
}

// The logical size, the system asked anew.
std::int64_t TreskCores::Size(Tresk &self) {
    self.m_window.CloseRun();
    const std::int64_t fileSize = SystemSize(self.m_file);
    if (fileSize < 0) {
        self.m_systemSize = -1;
        return self.MapError(ZVX_FAILURE_GETSIZE, GetLastError());
    }
    self.m_systemSize = fileSize;
    return LogicalSize(self);
}

// The logical size as far as a move to Target needs it. Once the system's size has been learnt, a
// target inside the bytes the object knows of needs no question: the end of the window stands for
// the size then. A handle this object tracks changes only through the object, so the size it
// learnt stays true and no move asks again; any other handle is asked for a target beyond. A
// narrow move fails once the logical size it knows is 2^31 or more, also where it asks nothing.
std::int64_t TreskCores::SizeFor(Tresk &self, std::int64_t Target, Reach Reach) {
    self.m_window.CloseRun();
    const std::int64_t size = KnownSizeFor(self, Target);
    if (size < 0) return size;
    const std::int64_t known = Within(self, Reach, LogicalSize(self));
    return known < 0 ? known : size;
}

std::int64_t TreskCores::KnownSizeFor(Tresk &self, std::int64_t Target) {
    if (self.m_systemSize < 0) return Size(self);
    const std::int64_t windowEnd = self.m_window.bufferPos + self.m_window.blockSize;
    if (Target <= windowEnd) return windowEnd;
    return self.m_handleTracked ? LogicalSize(self) : Size(self);
}

std::int32_t Tresk::GetSize() {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::File);
        entered < 0) {
        return entered;
    }
    const std::int64_t size = TreskCores::Size(*this);
    return static_cast<std::int32_t>(TreskCores::Within(*this, Reach::Narrow, size));
}

std::int64_t Tresk::GetSize64() {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::File);
        entered < 0) {
        return entered;
    }
    return TreskCores::Size(*this);
}

std::int64_t TreskCores::BoundSize(Tresk &self, Reach Reach) {
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    return Within(self, Reach, Size(self));
}

std::int32_t TreskCores::WritableResize(Tresk &self, std::int64_t FileSize) {
    self.m_transfer = 0;
    self.m_getDone = 0;
    if (!self.CanWrite()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    return Resize(self, FileSize, Reach::Wide);
}

std::int32_t Tresk::SetSize(std::int32_t FileSize) {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::TransferAndRollBack,
                                                       Needs::WritableFile, FileSize >= 0);
        entered < 0) {
        return entered;
    }
    return TreskCores::Resize(*this, FileSize, Reach::Narrow);
}

std::int32_t Tresk::SetSize64(std::int64_t FileSize) {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::TransferAndRollBack,
                                                       Needs::WritableFile, FileSize >= 0);
        entered < 0) {
        return entered;
    }
    return TreskCores::Resize(*this, FileSize, Reach::Wide);
}

// Writes the window back and gives the file FileSize bytes; a position beyond the new end moves
// to it. A narrow resize needs a file below 2^31 bytes before it.
std::int32_t TreskCores::Resize(Tresk &self, std::int64_t FileSize, Reach Reach) {
    if (const std::int32_t flushed = FlushWindow(self); flushed < 0) return flushed;
    const std::int64_t size = Within(self, Reach, Size(self));
    if (size < 0) return static_cast<std::int32_t>(size);
    if (size == FileSize) return 0;
    if (!SeekHandle(self, FileSize) || !SetEndOfFile(self.m_file)) {
        self.m_systemSize = -1;
        return self.MapError(ZVX_FAILURE_SETSIZE, GetLastError());
    }
    self.m_systemSize = FileSize;
    if (FileSize < self.m_window.bufferPos) self.m_window.StartAt(FileSize);
    return 0;
}
