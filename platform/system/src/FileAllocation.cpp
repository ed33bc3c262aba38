// AllocateFileRange: disk space for a range of a file, taken before data is moved into it.
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <winapi/Kernel32.h>

#include "Descriptors.h"
#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "LastError.h"

using faultplan::Service;
using faultplan::detail::Decide;

namespace winapi {
namespace {

// posix_fallocate(3) allocates for real, and writes the blocks itself where the file system has
// no fallocate(2); it reports its error as its result and may be interrupted.
int Allocate(int fd, off_t offset, off_t length) {
    int error;
    do {
        error = posix_fallocate(fd, offset, length);
    } while (error == EINTR);
    return error;
}

}  // namespace

BOOL AllocateFileRange(HANDLE file, std::int64_t offset, std::int64_t length) {
    if (const auto verdict = Decide(Service::AllocateFileRange); verdict.Fails()) {
        return FailWith(verdict.value);
    }
    const int fd = DescriptorOf(file);
    if (fd < 0) return FailWith(ERROR_INVALID_HANDLE);
    if (offset < 0 || length <= 0) return FailWith(ERROR_INVALID_PARAMETER);
    struct stat status;
    if (fstat(fd, &status) != 0) return FailWith(WindowsErrorFromErrno(errno));
    const int error = Allocate(fd, offset, length);
    if (error == 0) return TRUE;
    // What was taken before the failure goes again: the file keeps its size and its bytes.
    struct stat after;
    if (fstat(fd, &after) == 0 && after.st_size > status.st_size) {
        static_cast<void>(ftruncate(fd, status.st_size));
    }
    return FailWith(WindowsErrorForDescriptor(fd, error, Access::Write));
}

}  // namespace winapi
