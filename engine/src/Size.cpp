// The logical size of the file and changing it.
#include <algorithm>
#include <cstdint>

#include <tresk/Tresk.h>

// The larger of the size on disk and the window's end, so bytes not yet written count: 100 bytes
// on disk and a window of 20 starting at 96 give 116. The sum is formed in 64 bits to catch an end
// beyond the 32-bit range.
std::int32_t Tresk::GetSize() {
    ClearError();
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    const auto fileSize = static_cast<std::int32_t>(GetFileSize(m_file, nullptr));
    if (fileSize < 0) return MapError(ZVX_FAILURE_GETSIZE, GetLastError());
    const std::int64_t windowEnd = static_cast<std::int64_t>(m_bufferPos) + m_blockSize;
    if (windowEnd > INT32_MAX) return MapError(ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE);
    return std::max(fileSize, static_cast<std::int32_t>(windowEnd));
}

std::int32_t Tresk::SetSize(std::int32_t FileSize) {
    ClearError();
    m_transfer = 0;
    m_getDone = 0;
    if (FileSize < 0) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (!CanWrite()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS);
    if (!IsBound()) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    // Buffered bytes go out first, so that they cannot be written after the cut and lengthen the
    // file again.
    if (const std::int32_t flushed = Flush(); flushed < 0) return flushed;
    const std::int32_t size = GetSize();
    if (size < 0) return size;
    if (size == FileSize) return 0;
    if (!SeekHandle(FileSize) || !SetEndOfFile(m_file)) {
        return MapError(ZVX_FAILURE_SETSIZE, GetLastError());
    }
    // A window start beyond the new end would make GetSize report the old extent, so it is pulled
    // back to the end.
    if (FileSize < m_bufferPos) {
        m_bufferPos = FileSize;
        m_nextBlockPos = FileSize;
    }
    return 0;
}
