// ReadFile and WriteFile: synchronous read(2) and write(2), or pread(2) and pwrite(2) at the offset
// of an OVERLAPPED, retried when a signal interrupts them.
#include <cerrno>

#include <unistd.h>

#include <winapi/Kernel32.h>

#include "Descriptors.h"
#include "FaultSeam.h"
#include "LastError.h"
#include "SystemCalls.h"

namespace winapi {
namespace {

void Report(LPDWORD count, LPOVERLAPPED overlapped, std::size_t bytes) {
    if (count != nullptr) *count = static_cast<DWORD>(bytes);
    if (overlapped != nullptr) overlapped->InternalHigh = bytes;
}

// Transfers with an event are not offered; a missing buffer is refused unless nothing moves.
bool AreValidTransfer(LPCVOID buffer, DWORD bytes, LPOVERLAPPED overlapped) {
    return (overlapped == nullptr || overlapped->hEvent == nullptr) &&
           (buffer != nullptr || bytes == 0);
}

// The offset of a transfer, -1 for one at the file pointer.
off_t OffsetOf(LPOVERLAPPED overlapped) {
    if (overlapped == nullptr) return -1;
    return static_cast<off_t>((std::uint64_t{overlapped->OffsetHigh} << 32) | overlapped->Offset);
}

// At Offset, or at the file pointer when it is negative.
ssize_t ReadRetrying(int fd, void *buffer, std::size_t bytes, off_t offset) {
    ssize_t result;
    do {
        result = seam::Read(fd, buffer, bytes, offset);
    } while (result < 0 && errno == EINTR);
    return result;
}

ssize_t WriteRetrying(int fd, const void *buffer, std::size_t bytes, off_t offset) {
    ssize_t result;
    do {
        result = seam::Write(fd, buffer, bytes, offset);
    } while (result < 0 && errno == EINTR);
    return result;
}

BOOL StopWriting(DWORD error, std::size_t done, LPDWORD written, LPOVERLAPPED overlapped) {
    Report(written, overlapped, done);
    return FailWith(error);
}

// Writes until every byte is out; a write of nothing is still made once, so that the handle is
// checked. A failure reports the bytes written before it.
BOOL WriteAll(int fd, const char *data, std::size_t bytes, LPDWORD written,
              LPOVERLAPPED overlapped) {
    const off_t offset = OffsetOf(overlapped);
    std::size_t done = 0;
    do {
        const off_t at = offset < 0 ? offset : offset + static_cast<off_t>(done);
        const ssize_t result = WriteRetrying(fd, data + done, bytes - done, at);
        if (result < 0) {
            return StopWriting(WindowsErrorForDescriptor(fd, errno, Access::Write), done, written,
                               overlapped);
        }
        if (result == 0 && done < bytes)
            return StopWriting(ERROR_GEN_FAILURE, done, written, overlapped);
        done += static_cast<std::size_t>(result);
    } while (done < bytes);
    Report(written, overlapped, done);
    return TRUE;
}

}  // namespace
}  // namespace winapi

using faultplan::Service;
using faultplan::detail::Decide;
using namespace winapi;

namespace winapi {

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped) {
    Report(bytesRead, nullptr, 0);
    const auto verdict = Decide(Service::ReadFile);
    if (verdict.Fails()) return FailWith(verdict.value);
    const int fd = DescriptorOf(file);
    if (fd < 0) return FailWith(ERROR_INVALID_HANDLE);
    if (!AreValidTransfer(buffer, bytesToRead, overlapped)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const ssize_t result =
        ReadRetrying(fd, buffer, seam::Allowed(bytesToRead, verdict), OffsetOf(overlapped));
    if (result < 0) return FailWith(WindowsErrorForDescriptor(fd, errno, Access::Read));
    Report(bytesRead, overlapped, static_cast<std::size_t>(result));
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
    Report(bytesWritten, nullptr, 0);
    const auto verdict = Decide(Service::WriteFile);
    if (verdict.Fails()) return FailWith(verdict.value);
    const int fd = DescriptorOf(file);
    if (fd < 0) return FailWith(ERROR_INVALID_HANDLE);
    if (!AreValidTransfer(buffer, bytesToWrite, overlapped)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    return WriteAll(fd, static_cast<const char *>(buffer), seam::Allowed(bytesToWrite, verdict),
                    bytesWritten, overlapped);
}

}  // namespace winapi
