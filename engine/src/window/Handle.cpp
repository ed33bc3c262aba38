// The handle's file pointer and the transfers on it. A handle the object opened itself and has not
// handed out moves only through these calls: its transfers go to the offset where the object wants
// them, with no seek, and the pointer that they would have left is kept, so that it can be placed
// there when the handle is handed out. Any other handle is sought before each transfer.
#include <algorithm>

#include "TreskCores.h"

#include "SplitOffset.h"

using winapi::FILE_BEGIN;
using winapi::FILE_CURRENT;
using winapi::INVALID_SET_FILE_POINTER;
using winapi::OVERLAPPED;
using winapi::ReadFile;
using winapi::SetFilePointer;
using winapi::WriteFile;

void TreskCores::TrackHandle(Tresk &self, bool Tracked, std::int64_t At) {
    self.m_handleTracked = Tracked;
    self.m_handleAt = Tracked ? At : -1;
}

namespace {

// Places the file pointer at Offset, its high part included.
bool SeekTo(HANDLE file, std::int64_t Offset) {
    const DWORD low = split_offset::Low(Offset);
    auto high = static_cast<LONG>(split_offset::High(Offset));
    const DWORD reached = SetFilePointer(file, static_cast<LONG>(low), &high, FILE_BEGIN);
    return reached == low && !split_offset::Failed(reached, INVALID_SET_FILE_POINTER);
}

}  // namespace

// The handle's file pointer, or -1 with the last error set.
std::int64_t TreskCores::HandlePosition(HANDLE File) {
    LONG high = 0;
    const DWORD low = SetFilePointer(File, 0, &high, FILE_CURRENT);
    if (split_offset::Failed(low, INVALID_SET_FILE_POINTER)) return -1;
    return split_offset::Joined(low, static_cast<DWORD>(high));
}

bool TreskCores::SeekHandle(Tresk &self, std::int64_t Offset) {
    const bool sought = SeekTo(self.m_file, Offset);
    self.m_handleAt = self.m_handleTracked && sought ? Offset : -1;
    return sought;
}

bool TreskCores::PlaceHandle(Tresk &self, std::int64_t Offset) {
    if (!self.m_handleTracked) return SeekHandle(self, Offset);
    self.m_handleAt = Offset;
    return true;
}

namespace {

// A transfer at Offset, for a tracked handle; -1 leaves it at the file pointer.
OVERLAPPED *At(std::int64_t Offset, OVERLAPPED &overlapped) {
    if (Offset < 0) return nullptr;
    overlapped = OVERLAPPED{};
    overlapped.Offset = split_offset::Low(Offset);
    overlapped.OffsetHigh = split_offset::High(Offset);
    return &overlapped;
}

}  // namespace

BOOL TreskCores::ReadHandle(Tresk &self, void *Buffer, std::int32_t Length, DWORD *Got) {
    OVERLAPPED overlapped;
    const BOOL succeeded = ReadFile(self.m_file, Buffer, static_cast<DWORD>(Length), Got,
                                    At(self.m_handleAt, overlapped));
    self.m_handleAt = succeeded && self.m_handleAt >= 0 ? self.m_handleAt + *Got : -1;
    return succeeded;
}

// The system's size that the object knows grows with what it writes past it; a write whose end is
// not known makes the size unknown.
BOOL TreskCores::WriteHandle(Tresk &self, const void *Buffer, std::int32_t Length, DWORD *Written) {
    OVERLAPPED overlapped;
    const BOOL succeeded = WriteFile(self.m_file, Buffer, static_cast<DWORD>(Length), Written,
                                     At(self.m_handleAt, overlapped));
    self.m_handleAt = succeeded && self.m_handleAt >= 0 ? self.m_handleAt + *Written : -1;
    if (self.m_handleTracked) {
        const bool known = self.m_handleAt >= 0 && self.m_systemSize >= 0;
        self.m_systemSize = known ? std::max(self.m_systemSize, self.m_handleAt) : -1;
    }
    return succeeded;
}

// The handle goes out with its pointer where the object's transfers would have left it.
void TreskCores::HandOutHandle(Tresk &self) {
    if (self.m_handleTracked && self.m_handleAt >= 0) SeekHandle(self, self.m_handleAt);
    TrackHandle(self, false);
}
