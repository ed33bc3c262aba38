// Translation of POSIX errno values into Windows error numbers, shared by every service that
// makes system calls.
#pragma once

#include <cerrno>

#include <winapi/Errors.h>

namespace winapi {

// The Windows number for an errno value whose meaning does not depend on the call.
constexpr DWORD WindowsErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case EBUSY:
            return ERROR_BUSY;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EIO:
            return ERROR_IO_DEVICE;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// The Windows number for a failed lock request: a lock held by another opener is a sharing
// violation.
constexpr DWORD WindowsErrorFromLockErrno(int error) {
    return error == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : WindowsErrorFromErrno(error);
}

// The Windows number for an errno set by a call on `path`: a missing name is a missing file when
// its folder exists, and a missing path otherwise.
DWORD WindowsErrorFromPathErrno(int error, const char *path);

}  // namespace winapi
