// SetFilePointer, GetFileSize and SetEndOfFile: the position and size of a file.
#include <cerrno>
#include <cstdint>

#include <sys/stat.h>
#include <unistd.h>

#include <winapi/Kernel32.h>

#include "Descriptors.h"
#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "LastError.h"
#include "SystemCalls.h"

namespace winapi {
namespace {

constexpr std::int64_t kLargestLow = 0xFFFFFFFF;
constexpr std::int64_t kLargestServedSize = 0x7FFFFFFF;

DWORD FailPosition(DWORD error) {
    SetLastError(error);
    return INVALID_SET_FILE_POINTER;
}

DWORD FailSize(DWORD error) {
    SetLastError(error);
    return INVALID_FILE_SIZE;
}

// The distance as one signed number: the low part alone is signed, with a high part it is the
// unsigned low half of a 64-bit distance.
std::int64_t Distance(LONG low, const LONG *high) {
    if (high == nullptr) return low;
    const auto high64 = static_cast<std::uint64_t>(static_cast<std::uint32_t>(*high)) << 32;
    return static_cast<std::int64_t>(high64 | static_cast<std::uint32_t>(low));
}

// The offset that a move starts from, or -1 with the last error set.
std::int64_t Origin(int fd, DWORD moveMethod) {
    std::int64_t origin = -1;
    struct stat status;
    if (moveMethod == FILE_BEGIN) {
        origin = 0;
    } else if (moveMethod == FILE_CURRENT) {
        origin = seam::Seek(fd, 0, SEEK_CUR);
    } else if (seam::Stat(fd, &status) == 0) {
        origin = status.st_size;
    }
    if (origin < 0) SetLastError(WindowsErrorFromErrno(errno));
    return origin;
}

// Returns the low half of the new position and stores the high half where asked. A low half that
// looks like the failure value is told apart by a last error of 0.
DWORD ReportPosition(std::int64_t position, PLONG high) {
    const auto bits = static_cast<std::uint64_t>(position);
    if (high != nullptr) *high = static_cast<LONG>(bits >> 32);
    const auto low = static_cast<DWORD>(bits);
    if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
    return low;
}

// lseek(2) refuses a valid offset beyond the largest file that the file system keeps with EINVAL:
// the file cannot grow that large.
DWORD SeekError(int error) {
    return error == EINVAL ? ERROR_FILE_TOO_LARGE : WindowsErrorFromErrno(error);
}

DWORD MovePointer(int fd, std::int64_t distance, PLONG high, DWORD moveMethod) {
    if (moveMethod > FILE_END) return FailPosition(ERROR_INVALID_PARAMETER);
    const std::int64_t origin = Origin(fd, moveMethod);
    if (origin < 0) return INVALID_SET_FILE_POINTER;
    std::int64_t target;
    if (__builtin_add_overflow(origin, distance, &target)) {
        return FailPosition(ERROR_INVALID_PARAMETER);
    }
    if (target < 0) return FailPosition(ERROR_NEGATIVE_SEEK);
    if (high == nullptr && target > kLargestLow) return FailPosition(ERROR_INVALID_PARAMETER);
    if (seam::Seek(fd, target, SEEK_SET) < 0) return FailPosition(SeekError(errno));
    return ReportPosition(target, high);
}

}  // namespace
}  // namespace winapi

using faultplan::Service;
using faultplan::detail::Decide;
using namespace winapi;

namespace winapi {

// Without a high part the new position must fit in 32 bits; the pointer does not move when the
// call fails. A position before the start fails with ERROR_NEGATIVE_SEEK.
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod) {
    if (const auto verdict = Decide(Service::SetFilePointer); verdict.Fails()) {
        return FailPosition(verdict.value);
    }
    const int fd = DescriptorOf(file);
    if (fd < 0) return FailPosition(ERROR_INVALID_HANDLE);
    const std::int64_t distance = Distance(distanceToMove, distanceToMoveHigh);
    return MovePointer(fd, distance, distanceToMoveHigh, moveMethod);
}

// Without a high part, a size above 2^31 - 1 fails with ERROR_FILE_TOO_LARGE: callers that take
// the result as a signed 32-bit number serve files below 2 GiB only.
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    if (const auto verdict = Decide(Service::GetFileSize); verdict.Fails()) {
        return FailSize(verdict.value);
    }
    const int fd = DescriptorOf(file);
    if (fd < 0) return FailSize(ERROR_INVALID_HANDLE);
    struct stat status;
    if (seam::Stat(fd, &status) != 0) return FailSize(WindowsErrorFromErrno(errno));
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (fileSizeHigh == nullptr) {
        if (status.st_size > kLargestServedSize) return FailSize(ERROR_FILE_TOO_LARGE);
        return static_cast<DWORD>(size);
    }
    *fileSizeHigh = static_cast<DWORD>(size >> 32);
    if (static_cast<DWORD>(size) == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL SetEndOfFile(HANDLE file) {
    if (const auto verdict = Decide(Service::SetEndOfFile); verdict.Fails()) {
        return FailWith(verdict.value);
    }
    const int fd = DescriptorOf(file);
    if (fd < 0) return FailWith(ERROR_INVALID_HANDLE);
    const off_t position = seam::Seek(fd, 0, SEEK_CUR);
    if (position < 0) return FailWith(WindowsErrorFromErrno(errno));
    int result;
    do {
        result = seam::Truncate(fd, position);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return FailWith(WindowsErrorForDescriptor(fd, errno, Access::Write));
    return TRUE;
}

}  // namespace winapi
