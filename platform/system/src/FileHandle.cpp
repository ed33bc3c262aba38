// FlushFileBuffers and CloseHandle.
#include <cerrno>

#include <unistd.h>

#include <winapi/Kernel32.h>

#include "Descriptors.h"
#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "LastError.h"
#include "SystemCalls.h"

using faultplan::Service;
using faultplan::detail::Decide;
using namespace winapi;

namespace winapi {

BOOL FlushFileBuffers(HANDLE file) {
    if (const auto verdict = Decide(Service::FlushFileBuffers); verdict.Fails()) {
        return FailWith(verdict.value);
    }
    const int fd = DescriptorOf(file);
    if (fd < 0) return FailWith(ERROR_INVALID_HANDLE);
    int result;
    do {
        result = seam::Sync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return FailWith(WindowsErrorFromErrno(errno));
    return TRUE;
}

// The descriptor is released even when the call fails, a planned failure included: close(2) is
// not retried, since the descriptor is gone after an interruption too.
BOOL CloseHandle(HANDLE object) {
    const auto verdict = Decide(Service::CloseHandle);
    const int fd = DescriptorOf(object);
    const int result = fd < 0 ? -1 : seam::Close(fd);
    const int error = fd < 0 ? EBADF : errno;
    if (verdict.Fails()) return FailWith(verdict.value);
    if (result != 0) return FailWith(WindowsErrorFromErrno(error));
    return TRUE;
}

}  // namespace winapi
