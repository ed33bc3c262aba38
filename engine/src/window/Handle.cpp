// The handle's file pointer and the transfers on it. A handle the object opened itself and has not
// handed out moves only through these calls, so its pointer is known after each of them and a
// block transfer where the last one ended needs no seek.
#include "TreskHelpers.h"

void TreskHelpers::TrackHandle(Tresk &self, bool Tracked, std::int32_t At) {
    self.m_handleTracked = Tracked;
    self.m_handleAt = Tracked ? At : -1;
}

bool TreskHelpers::SeekHandle(Tresk &self, std::int32_t Offset) {
    const bool sought =
        SetFilePointer(self.m_file, Offset, nullptr, FILE_BEGIN) == static_cast<DWORD>(Offset);
    self.m_handleAt = self.m_handleTracked && sought ? Offset : -1;
    return sought;
}

bool TreskHelpers::PlaceHandle(Tresk &self, std::int32_t Offset) {
    if (self.m_handleTracked && self.m_handleAt == Offset) return true;
    return SeekHandle(self, Offset);
}

BOOL TreskHelpers::ReadHandle(Tresk &self, void *Buffer, std::int32_t Length, DWORD *Got) {
    const BOOL succeeded = ReadFile(self.m_file, Buffer, static_cast<DWORD>(Length), Got, nullptr);
    self.m_handleAt = succeeded && self.m_handleAt >= 0
                          ? self.m_handleAt + static_cast<std::int32_t>(*Got)
                          : -1;
    return succeeded;
}

BOOL TreskHelpers::WriteHandle(Tresk &self, const void *Buffer, std::int32_t Length,
                               DWORD *Written) {
    const BOOL succeeded =
        WriteFile(self.m_file, Buffer, static_cast<DWORD>(Length), Written, nullptr);
    self.m_handleAt = succeeded && self.m_handleAt >= 0
                          ? self.m_handleAt + static_cast<std::int32_t>(*Written)
                          : -1;
    return succeeded;
}
