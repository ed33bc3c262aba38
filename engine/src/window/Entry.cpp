// The state of the inline paths.
#include "TreskCores.h"

// m_fastPaths is a derived copy, so this must be called again whenever the binding or the pending
// bits change.
void Tresk::RefreshFastPaths() {
    const bool open = IsBound() && !m_window.BitsPending();
    m_fastPaths = open ? m_mode & (ZVX_MODE_READ | ZVX_MODE_WRITE | ZVX_MODE_BIGEND) : 0;
    m_window.CloseRun();
}
