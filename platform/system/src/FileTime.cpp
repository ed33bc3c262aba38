// GetFileTime: the times that the file system keeps for an open file, from statx(2).
#include <cerrno>
#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

#include <winapi/Kernel32.h>

#include "Descriptors.h"
#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "FileTimeTicks.h"
#include "LastError.h"
#include "SystemCalls.h"

namespace winapi {
namespace {

constexpr std::uint64_t kNanosecondsPerTick = 100;
// The range of time_t seconds that a FILETIME holds, nanoseconds included.
constexpr std::int64_t kEarliestSecond = -kSecondsBeforeUnixEpoch;
// 2^64 - 1 ticks hold 1844674407370 whole seconds. One is taken off so that the last second fits
// with its full fraction, which leaves 1833029933769 after the epoch shift.
constexpr std::int64_t kLatestSecond =
    static_cast<std::int64_t>(std::numeric_limits<std::uint64_t>::max() / kTicksPerSecond) - 1 -
    kSecondsBeforeUnixEpoch;

// False for a time before 1601 or beyond the FILETIME range.
bool ToFileTime(const statx_timestamp &time, FILETIME &fileTime) {
    // Must come before the arithmetic: within this range neither the sum nor the product below can
    // overflow.
    if (time.tv_sec < kEarliestSecond || time.tv_sec > kLatestSecond) return false;
    const auto seconds = static_cast<std::uint64_t>(time.tv_sec + kSecondsBeforeUnixEpoch);
    // A fraction of a tick is dropped: 0 s and 250 ns give 116444736000000000 + 2 ticks.
    fileTime = FileTimeOf(seconds * kTicksPerSecond + time.tv_nsec / kNanosecondsPerTick);
    return true;
}

BOOL FileTimesOf(int fd, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
    struct statx status;
    if (seam::StatTimes(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
        return FailWith(WindowsErrorFromErrno(errno));
    }
    const bool hasBirth = (status.stx_mask & STATX_BTIME) != 0;
    const statx_timestamp &born = hasBirth ? status.stx_btime : status.stx_mtime;
    FILETIME times[3];
    const bool representable = ToFileTime(born, times[0]) &&
                               ToFileTime(status.stx_atime, times[1]) &&
                               ToFileTime(status.stx_mtime, times[2]);
    if (!representable) return FailWith(ERROR_INVALID_DATA);
    if (creation != nullptr) *creation = times[0];
    if (lastAccess != nullptr) *lastAccess = times[1];
    if (lastWrite != nullptr) *lastWrite = times[2];
    return TRUE;
}

}  // namespace
}  // namespace winapi

using faultplan::Service;
using faultplan::detail::Decide;
using winapi::FailWith;

namespace winapi {

BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime,
                 LPFILETIME lastWriteTime) {
    if (const auto verdict = Decide(Service::GetFileTime); verdict.Fails()) {
        return FailWith(verdict.value);
    }
    const int fd = winapi::DescriptorOf(file);
    if (fd < 0) return FailWith(ERROR_INVALID_HANDLE);
    return winapi::FileTimesOf(fd, creationTime, lastAccessTime, lastWriteTime);
}

}  // namespace winapi
