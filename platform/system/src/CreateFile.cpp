// CreateFile: open(2) with the access, disposition and sharing of the Windows call; a file it
// creates has its folder synced, so that the new name survives a crash. Sharing is an
// advisory flock: share mode 0 takes an exclusive lock, any other share mode a shared one, so
// that an exclusive opener and any other opener of this library exclude each other.
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "FolderSync.h"
#include "SystemCalls.h"
#include "Utf8Text.h"

namespace winapi {
namespace {

constexpr mode_t kNewFileMode = 0666;

HANDLE FailOpen(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

HANDLE CloseAndFail(int fd, DWORD error) {
    close(fd);
    return FailOpen(error);
}

// Read, write or both; an access with neither opens for reading, enough to ask for the size.
int AccessFlags(DWORD desiredAccess) {
    const bool read = (desiredAccess & GENERIC_READ) != 0;
    const bool write = (desiredAccess & GENERIC_WRITE) != 0;
    if (read && write) return O_RDWR;
    return write ? O_WRONLY : O_RDONLY;
}

bool IsDisposition(DWORD disposition) {
    return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING;
}

int DispositionFlags(DWORD disposition) {
    switch (disposition) {
        case CREATE_NEW:
            return O_CREAT | O_EXCL;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            return O_CREAT;
        default:
            return 0;
    }
}

// Truncation waits until the lock is held, so that a refused opener changes nothing.
bool Truncates(DWORD disposition) {
    return disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
}

int OpenRetrying(const char *path, int flags) {
    int fd;
    do {
        fd = seam::Open(path, flags | O_CLOEXEC, kNewFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens with the disposition's flags and tells whether the open made the file, trying the
// exclusive creation first. A name that keeps appearing and vanishing between the two tries, or a
// link to a missing file, is opened as the flags say and counted as made.
int OpenNotingCreation(const char *path, int flags, bool *created) {
    *created = (flags & O_CREAT) != 0;
    if ((flags & (O_CREAT | O_EXCL)) != O_CREAT) return OpenRetrying(path, flags);
    for (int tries = 0; tries < 2; ++tries) {
        const int made = OpenRetrying(path, flags | O_EXCL);
        if (made >= 0 || errno != EEXIST) return made;
        const int opened = OpenRetrying(path, flags & ~O_CREAT);
        if (opened >= 0 || errno != ENOENT) {
            *created = false;
            return opened;
        }
    }
    return OpenRetrying(path, flags);
}

bool IsFolder(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

int LockRetrying(int fd, int operation) {
    int result;
    do {
        result = seam::Lock(fd, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result;
}

HANDLE OpenPath(const char *path, DWORD desiredAccess, DWORD shareMode, DWORD disposition) {
    const bool writes = (desiredAccess & GENERIC_WRITE) != 0;
    if (!IsDisposition(disposition) || (Truncates(disposition) && !writes)) {
        return FailOpen(ERROR_INVALID_PARAMETER);
    }
    bool created = false;
    const int fd = OpenNotingCreation(
        path, AccessFlags(desiredAccess) | DispositionFlags(disposition), &created);
    if (fd < 0) return FailOpen(WindowsErrorFromPathErrno(errno, path));
    if (IsFolder(fd)) return CloseAndFail(fd, ERROR_ACCESS_DENIED);
    if (LockRetrying(fd, shareMode == 0 ? LOCK_EX : LOCK_SH) != 0) {
        return CloseAndFail(fd, WindowsErrorFromLockErrno(errno));
    }
    if (Truncates(disposition) && ftruncate(fd, 0) != 0) {
        return CloseAndFail(fd, WindowsErrorFromErrno(errno));
    }
    // The new name reaches the disk with its folder, as the file's data does when it is flushed.
    if (created) {
        if (const DWORD error = SyncFolderOf(path)) return CloseAndFail(fd, error);
    }
    return HandleFromDescriptor(fd);
}

}  // namespace
}  // namespace winapi

using faultplan::Service;
using faultplan::detail::Decide;

namespace winapi {

// Disposition CREATE_ALWAYS and TRUNCATE_EXISTING need write access. Security attributes,
// flags and templates are not used.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPVOID,
                   DWORD creationDisposition, DWORD, HANDLE) {
    if (const auto verdict = Decide(Service::CreateFile); verdict.Fails()) {
        return winapi::FailOpen(verdict.value);
    }
    if (fileName == nullptr) return winapi::FailOpen(ERROR_INVALID_PARAMETER);
    return winapi::OpenPath(fileName, desiredAccess, shareMode, creationDisposition);
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPVOID,
                   DWORD creationDisposition, DWORD, HANDLE) {
    if (const auto verdict = Decide(Service::CreateFile); verdict.Fails()) {
        return winapi::FailOpen(verdict.value);
    }
    if (fileName == nullptr) return winapi::FailOpen(ERROR_INVALID_PARAMETER);
    const auto path = winapi::Utf8FromWide(fileName);
    if (!path) return winapi::FailOpen(ERROR_NOT_ENOUGH_MEMORY);
    return winapi::OpenPath(path.get(), desiredAccess, shareMode, creationDisposition);
}

}  // namespace winapi
