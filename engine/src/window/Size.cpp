// The logical size of the file and changing it.
#include <algorithm>
#include <cstdint>

#include "TreskCores.h"

using winapi::GetFileSize;
using winapi::GetLastError;
using winapi::SetEndOfFile;

// The larger of the system's size as last learnt and the end of the window: bytes put in the
// window count before they are written.
std::int32_t TreskCores::LogicalSize(Tresk &self) {
    const std::int64_t windowEnd =
        static_cast<std::int64_t>(self.m_window.bufferPos) + self.m_window.blockSize;
    if (windowEnd > INT32_MAX) return self.MapError(ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE);
    return std::max(self.m_systemSize, static_cast<std::int32_t>(windowEnd));
}

// The logical size, the system asked anew.
std::int32_t TreskCores::Size(Tresk &self) {
    self.m_window.CloseRun();
    const auto fileSize = static_cast<std::int32_t>(GetFileSize(self.m_file, nullptr));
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
// learnt stays true and no move asks again; any other handle is asked for a target beyond.
std::int32_t TreskCores::SizeFor(Tresk &self, std::int64_t Target) {
    self.m_window.CloseRun();
    if (self.m_systemSize < 0) return Size(self);
    const std::int64_t windowEnd =
        static_cast<std::int64_t>(self.m_window.bufferPos) + self.m_window.blockSize;
    if (Target <= windowEnd) return static_cast<std::int32_t>(windowEnd);
    return self.m_handleTracked ? LogicalSize(self) : Size(self);
}

std::int32_t Tresk::GetSize() {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::File);
        entered < 0) {
        return entered;
    }
    return TreskCores::Size(*this);
}

std::int32_t TreskCores::BoundSize(Tresk &self) {
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    return Size(self);
}

std::int32_t TreskCores::WritableResize(Tresk &self, std::int32_t FileSize) {
    self.m_transfer = 0;
    self.m_getDone = 0;
    if (!self.CanWrite()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!self.IsBound()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    return Resize(self, FileSize);
}

std::int32_t Tresk::SetSize(std::int32_t FileSize) {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::TransferAndRollBack,
                                                       Needs::WritableFile, FileSize >= 0);
        entered < 0) {
        return entered;
    }
    return TreskCores::Resize(*this, FileSize);
}

// Writes the window back and gives the file FileSize bytes; a position beyond the new end moves
// to it.
std::int32_t TreskCores::Resize(Tresk &self, std::int32_t FileSize) {
    if (const std::int32_t flushed = FlushWindow(self); flushed < 0) return flushed;
    const std::int32_t size = Size(self);
    if (size < 0) return size;
    if (size == FileSize) return 0;
    if (!SeekHandle(self, FileSize) || !SetEndOfFile(self.m_file)) {
        self.m_systemSize = -1;
        return self.MapError(ZVX_FAILURE_SETSIZE, GetLastError());
    }
    self.m_systemSize = FileSize;
    if (FileSize < self.m_window.bufferPos) self.m_window.StartAt(FileSize);
    return 0;
}

std::int64_t Tresk::GetSize64() {
    return GetSize();
}

std::int32_t Tresk::SetSize64(std::int64_t FileSize) {
    return SetSize(TreskCores::Narrowed(FileSize));
}
