// Making room before a restructuring moves data: the growth is allocated on the disk before any
// byte moves, so that a full disk stops the operation with the file as it was.
#include <cstdint>

#include "TreskHelpers.h"

std::int32_t TreskHelpers::GrowWithRoom(Tresk &self, std::int32_t NewSize) {
    if (const std::int32_t entered = Enter(self, Resets::TransferAndRollBack, Needs::WritableFile);
        entered < 0) {
        return entered;
    }
    if (const std::int32_t flushed = self.Flush(); flushed < 0) return flushed;
    const std::int32_t size = self.GetSize();
    if (size < 0) return size;
    if (NewSize > size && !AllocateFileRange(self.m_file, size, NewSize - size)) {
        return self.MapError(ZVX_FAILURE_SETSIZE, GetLastError());
    }
    return self.SetSize(NewSize);
}
