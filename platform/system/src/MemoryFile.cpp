// CreateMemoryFile: an anonymous file in memory (memfd_create(2)), open for reading and writing.
#include <cerrno>

#include <sys/mman.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "LastError.h"

using faultplan::Service;
using faultplan::detail::Decide;

namespace winapi {

HANDLE CreateMemoryFile() {
    if (const auto verdict = Decide(Service::CreateMemoryFile); verdict.Fails()) {
        SetLastError(verdict.value);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = memfd_create("tresk", MFD_CLOEXEC);
    if (fd < 0) {
        SetLastError(WindowsErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    return HandleFromDescriptor(fd);
}

}  // namespace winapi
