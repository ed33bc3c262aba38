// The entry rule of the public operations and the state of the inline paths.
#include "TreskHelpers.h"

// Common start of the public operations: it ends the current run, clears the old failure and the
// requested counters, then checks arguments, access and binding in that order. The first check
// that fails decides the error. The resets happen even when a check then fails, so a refused call
// still loses the previous transfer count.
std::int32_t TreskHelpers::Enter(Tresk &self, Resets resets, Needs needs, bool argumentsValid) {
    self.m_window.CloseRun();
    self.ClearError();
    if (resets != Resets::Nothing) self.m_transfer = 0;
    if (resets == Resets::TransferAndRollBack) self.m_getDone = 0;
    if (!argumentsValid) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    const bool anyAccess = (self.m_mode & ZVX_MODE_RDWR) != 0;
    const bool hasAccess = needs == Needs::ReadableFile   ? self.CanRead()
                           : needs == Needs::WritableFile ? self.CanWrite()
                           : needs == Needs::Mode || needs == Needs::AccessibleFile ? anyAccess
                                                                                    : true;
    if (!hasAccess) return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (needs != Needs::Nothing && needs != Needs::Mode && !self.IsBound()) {
        return self.MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    }
    return 0;
}

// m_fastPaths is a derived copy, so this must be called again whenever the binding or the pending
// bits change.
void Tresk::RefreshFastPaths() {
    const bool open = IsBound() && !m_window.BitsPending();
    m_fastPaths = open ? m_mode & (ZVX_MODE_READ | ZVX_MODE_WRITE | ZVX_MODE_BIGEND) : 0;
    m_window.CloseRun();
}
