// Transfer counters and buffer sizes.
#include <algorithm>
#include <cstdint>

#include "TreskCores.h"

// Reports transfer counts and buffer sizes. Counts and the block size read as 0 while no file is
// bound, whereas clearing a count works at any time. The buffer size calls go through Enter, so
// they need an initialized mode and also clear the last error.
std::int32_t Tresk::GetTransfer() {
    return IsBound() ? m_transfer : 0;
}

namespace {

// A counter as the 32-bit result reports it: at most 2^31 - 1.
std::int32_t Reported(std::int64_t count) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
}

}  // namespace

std::int32_t Tresk::GetReadTransfer() {
    return IsBound() ? Reported(m_window.ReadCount()) : 0;
}

void Tresk::ClearReadTransfer() {
    m_window.ClearReadCount();
}

std::int32_t Tresk::GetWriteTransfer() {
    return IsBound() ? Reported(m_window.WriteCount()) : 0;
}

void Tresk::ClearWriteTransfer() {
    m_window.ClearWriteCount();
}

std::int32_t Tresk::GetBlockSize() {
    return IsBound() ? m_window.ValidBytes() : 0;
}

std::int32_t Tresk::GetBufferSize() {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::Mode);
        entered < 0) {
        return entered;
    }
    return m_window.bufferSize;
}

std::int32_t Tresk::GetActiveBufferSize() {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::Mode);
        entered < 0) {
        return entered;
    }
    return m_window.activeBufferSize;
}

std::int32_t Tresk::SetActiveBufferSize(std::int32_t Size) {
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::Mode);
        entered < 0) {
        return entered;
    }
    const std::int32_t activeSize =
        Size < 0 ? m_window.bufferSize : std::min(Size, m_window.bufferSize);
    if (IsBound() && activeSize < m_window.blockSize) {
        if (const std::int32_t flushed = TreskCores::FlushWindow(*this); flushed < 0)
            return flushed;
    }
    m_window.SetActiveSize(activeSize);
    return 0;
}
