/*
 * Turns the errno of a failed descriptor call into a Windows error, first asking the descriptor's
 * open mode whether missing access explains it.
 */
#include "Descriptors.h"

#include <fcntl.h>

#include <winapi/Errors.h>

#include "ErrnoMap.h"

namespace winapi {
namespace {

bool DescriptorAllows(int fd, Access access) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return true;  // Not open: the errno stands.
    const int mode = flags & O_ACCMODE;
    return access == Access::Read ? mode != O_WRONLY : mode != O_RDONLY;
}

}  // namespace

DWORD WindowsErrorForDescriptor(int fd, int error, Access access) {
    // Both values are ambiguous: read(2) on a write-only descriptor gives EBADF, as a closed one
    // does.
    const bool mayLackAccess = error == EBADF || error == EINVAL;
    if (mayLackAccess && !DescriptorAllows(fd, access)) return ERROR_ACCESS_DENIED;
    return WindowsErrorFromErrno(error);
}

}  // namespace winapi
