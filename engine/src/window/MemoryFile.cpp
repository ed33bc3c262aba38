// OpenMemory: an anonymous file in memory, filled with a copy of the caller's bytes and bound as
// a file that Open made.
#include <algorithm>
#include <cstdint>

#include "TreskCores.h"

using winapi::CloseHandle;
using winapi::CreateMemoryFile;
using winapi::FILE_BEGIN;
using winapi::GetLastError;
using winapi::SetFilePointer;
using winapi::WriteFile;

namespace {

// The largest piece of the copy that one system write takes.
constexpr std::int64_t kLargestWrite = 0x40000000;  // 1 GiB

// Writes Size bytes at the file pointer and places it at 0 again: ERROR_SUCCESS, or the error of
// the first failure; a write that takes fewer bytes than asked fails with 13, as a move's does.
DWORD Fill(HANDLE file, const unsigned char *bytes, std::int64_t size) {
    for (std::int64_t done = 0; done < size;) {
        const auto length = static_cast<DWORD>(std::min(kLargestWrite, size - done));
        DWORD written = 0;
        if (!WriteFile(file, bytes + done, length, &written, nullptr)) return GetLastError();
        if (written < length) return ERROR_INVALID_DATA;
        done += written;
    }
    LONG high = 0;
    return SetFilePointer(file, 0, &high, FILE_BEGIN) == 0 ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

std::int32_t Tresk::OpenMemory(const void *Bytes, std::int64_t Size) {
    const bool valid = Size >= 0 && (Bytes != nullptr || Size == 0);
    if (const std::int32_t entered = TreskCores::Enter(*this, Resets::Nothing, Needs::Mode, valid);
        entered < 0) {
        return entered;
    }
    if (const std::int32_t released = TreskCores::Release(*this); released != 0) return released;
    const HANDLE file = CreateMemoryFile();
    if (file == INVALID_HANDLE_VALUE) return MapError(ZVX_FAILURE_OPEN, GetLastError());
    if (const DWORD error = Fill(file, static_cast<const unsigned char *>(Bytes), Size);
        error != ERROR_SUCCESS) {
        CloseHandle(file);
        return MapError(ZVX_FAILURE_OPEN, static_cast<std::int32_t>(error));
    }
    if (const std::int32_t bound = TreskCores::Bind(*this, file, nullptr); bound != 0) {
        if (!IsBound()) CloseHandle(file);
        return bound;
    }
    TreskCores::TrackHandle(*this, true, 0);
    return 0;
}
