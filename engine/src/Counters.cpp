// Transfer counters and buffer sizes.
#include <algorithm>

#include <tresk/Tresk.h>

// Without a bound file the transfer counters and the block size read as 0, and the error state
// stays as it was, so these calls can follow a failed transfer without hiding its error.
std::int32_t Tresk::GetTransfer() {
    return IsBound() ? m_transfer : 0;
}

std::int32_t Tresk::GetReadTransfer() {
    return IsBound() ? m_readTransfer : 0;
}

void Tresk::ClearReadTransfer() {
    m_readTransfer = 0;
}

std::int32_t Tresk::GetWriteTransfer() {
    return IsBound() ? m_writeTransfer : 0;
}

void Tresk::ClearWriteTransfer() {
    m_writeTransfer = 0;
}

std::int32_t Tresk::GetBlockSize() {
    return IsBound() ? m_blockSize : 0;
}

// Depends on the mode, not on a bound file: after Initialize the size is available before a file
// is bound.
std::int32_t Tresk::GetBufferSize() {
    ClearError();
    if (m_mode == 0) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    return m_bufferSize;
}

std::int32_t Tresk::GetActiveBufferSize() {
    ClearError();
    if (m_mode == 0) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    return m_activeBufferSize;
}

// A negative size selects the whole buffer and a larger one is capped: with a buffer of 4096, both
// -1 and 8192 give 4096. A window that would no longer fit is flushed first, and if that fails the
// active size stays unchanged.
std::int32_t Tresk::SetActiveBufferSize(std::int32_t Size) {
    ClearError();
    if (m_mode == 0) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    const std::int32_t activeSize = Size < 0 ? m_bufferSize : std::min(Size, m_bufferSize);
    if (activeSize < GetBlockSize()) {
        if (const std::int32_t flushed = Flush(); flushed < 0) return flushed;
    }
    m_activeBufferSize = activeSize;
    return 0;
}
