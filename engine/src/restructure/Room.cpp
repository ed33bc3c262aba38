// Making room before a restructuring moves data: the growth is allocated on the disk before any
// byte moves, so that a full disk stops the operation with the file as it was.
#include <cstdint>

#include "TreskCores.h"

using winapi::AllocateFileRange;
using winapi::GetLastError;

std::int32_t TreskCores::GrowWithRoom(Tresk &self, std::int64_t NewSize) {
    if (!self.CanWrite()) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (const std::int32_t flushed = FlushWindow(self); flushed < 0) return flushed;
    const std::int64_t size = BoundSize(self, Reach::Wide);
    if (size < 0) return static_cast<std::int32_t>(size);
    if (NewSize > size && !AllocateFileRange(self.m_file, size, NewSize - size)) {
        return self.MapError(ZVX_FAILURE_SETSIZE, GetLastError());
    }
    return WritableResize(self, NewSize);
}
