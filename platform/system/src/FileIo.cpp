// ReadFile and WriteFile: synchronous read(2) and write(2), retried when a signal interrupts them.
#include <cerrno>

#include <unistd.h>

#include <winapi/Kernel32.h>

#include "Descriptors.h"
#include "FaultSeam.h"
#include "LastError.h"
#include "SystemCalls.h"

namespace winapi {
namespace {

void Report(LPDWORD count, std::size_t bytes) {
    if (count != nullptr) *count = static_cast<DWORD>(bytes);
}

// Overlapped transfers are not offered; a missing buffer is refused unless nothing moves.
bool AreValidTransfer(LPCVOID buffer, DWORD bytes, LPVOID overlapped) {
    return overlapped == nullptr && (buffer != nullptr || bytes == 0);
}

ssize_t ReadRetrying(int fd, void *buffer, std::size_t bytes) {
    ssize_t result;
    do {
        result = seam::Read(fd, buffer, bytes);
    } while (result < 0 && errno == EINTR);
    return result;
}

ssize_t WriteRetrying(int fd, const void *buffer, std::size_t bytes) {
    ssize_t result;
    do {
        result = seam::Write(fd, buffer, bytes);
    } while (result < 0 && errno == EINTR);
    return result;
}

BOOL StopWriting(DWORD error, std::size_t done, LPDWORD written) {
    Report(written, done);
    return FailWith(error);
}

// Writes until every byte is out; a write of nothing is still made once, so that the handle is
// checked. A failure reports the bytes written before it.
BOOL WriteAll(int fd, const char *data, std::size_t bytes, LPDWORD written) {
    std::size_t done = 0;
    do {
        const ssize_t result = WriteRetrying(fd, data + done, bytes - done);
        if (result < 0) {
            return StopWriting(WindowsErrorForDescriptor(fd, errno, Access::Write), done, written);
        }
        if (result == 0 && done < bytes) return StopWriting(ERROR_GEN_FAILURE, done, written);
        done += static_cast<std::size_t>(result);
    } while (done < bytes);
    Report(written, done);
    return TRUE;
}

}  // namespace
}  // namespace winapi

using faultplan::Service;
using faultplan::detail::Decide;
using namespace winapi;

namespace winapi {

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped) {
    Report(bytesRead, 0);
    const auto verdict = Decide(Service::ReadFile);
    if (verdict.Fails()) return FailWith(verdict.value);
    const int fd = DescriptorOf(file);
    if (fd < 0) return FailWith(ERROR_INVALID_HANDLE);
    if (!AreValidTransfer(buffer, bytesToRead, overlapped)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const ssize_t result = ReadRetrying(fd, buffer, seam::Allowed(bytesToRead, verdict));
    if (result < 0) return FailWith(WindowsErrorForDescriptor(fd, errno, Access::Read));
    Report(bytesRead, static_cast<std::size_t>(result));
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPVOID overlapped) {
    Report(bytesWritten, 0);
    const auto verdict = Decide(Service::WriteFile);
    if (verdict.Fails()) return FailWith(verdict.value);
    const int fd = DescriptorOf(file);
    if (fd < 0) return FailWith(ERROR_INVALID_HANDLE);
    if (!AreValidTransfer(buffer, bytesToWrite, overlapped)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    return WriteAll(fd, static_cast<const char *>(buffer), seam::Allowed(bytesToWrite, verdict),
                    bytesWritten);
}

}  // namespace winapi
