// The logical size of the file and changing it.
#include <algorithm>
#include <cstdint>

#include "TreskHelpers.h"

// Reports the file's size as the larger of the size on disk and the end of the window, so bytes
// still waiting in the window count: 10 bytes on disk and a window of 8 at offset 10 give 18.
// SetSize flushes first, then cuts or extends the file on disk.
std::int32_t Tresk::GetSize() {
    if (const std::int32_t entered = TreskHelpers::Enter(*this, Resets::Nothing, Needs::File);
        entered < 0) {
        return entered;
    }
    const auto fileSize = static_cast<std::int32_t>(GetFileSize(m_file, nullptr));
    if (fileSize < 0) return MapError(ZVX_FAILURE_GETSIZE, GetLastError());
    // Added in 64 bits so that the sum cannot overflow before the range check.
    const std::int64_t windowEnd =
        static_cast<std::int64_t>(m_window.bufferPos) + m_window.blockSize;
    if (windowEnd > INT32_MAX) return MapError(ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE);
    return std::max(fileSize, static_cast<std::int32_t>(windowEnd));
}

std::int32_t Tresk::SetSize(std::int32_t FileSize) {
    if (const std::int32_t entered = TreskHelpers::Enter(*this, Resets::TransferAndRollBack,
                                                         Needs::WritableFile, FileSize >= 0);
        entered < 0) {
        return entered;
    }
    if (const std::int32_t flushed = Flush(); flushed < 0) return flushed;
    const std::int32_t size = GetSize();
    if (size < 0) return size;
    if (size == FileSize) return 0;
    // SetEndOfFile cuts or extends at the handle's position, hence the seek before it.
    if (!TreskHelpers::SeekHandle(*this, FileSize) || !SetEndOfFile(m_file)) {
        return MapError(ZVX_FAILURE_SETSIZE, GetLastError());
    }
    // A window left beyond the new end would keep GetSize at the old bufferPos.
    if (FileSize < m_window.bufferPos) m_window.StartAt(FileSize);
    return 0;
}
