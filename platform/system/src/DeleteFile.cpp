// DeleteFile: unlink(2) of the name, then a sync of its folder; a folder is refused with access
// denied (EISDIR).
#include <cerrno>

#include <unistd.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "FolderSync.h"
#include "LastError.h"
#include "Utf8Text.h"

namespace winapi {
namespace {

// The removal reaches the disk with a sync of the folder.
BOOL DeletePath(const char *path) {
    if (unlink(path) != 0) return FailWith(WindowsErrorFromPathErrno(errno, path));
    if (const DWORD error = SyncFolderOf(path)) return FailWith(error);
    return TRUE;
}

}  // namespace
}  // namespace winapi

using faultplan::Service;
using faultplan::detail::Decide;
using winapi::FailWith;

namespace winapi {

BOOL DeleteFileA(LPCSTR fileName) {
    // The verdict comes before the argument check, so a planned failure wins even over a null
    // name.
    if (const auto verdict = Decide(Service::DeleteFile); verdict.Fails()) {
        return FailWith(verdict.value);
    }
    if (fileName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    return winapi::DeletePath(fileName);
}

BOOL DeleteFileW(LPCWSTR fileName) {
    if (const auto verdict = Decide(Service::DeleteFile); verdict.Fails()) {
        return FailWith(verdict.value);
    }
    if (fileName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    // Owns the converted name, which DeletePath reads again after a failed unlink.
    const auto path = winapi::Utf8FromWide(fileName);
    if (!path) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
    return winapi::DeletePath(path.get());
}

}  // namespace winapi
