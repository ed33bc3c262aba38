// The system calls of the file services, each through the fault seam: made as asked, or failed
// with the plan's errno (-1 returned), or for read and write made for fewer bytes, so that the
// services meet planned faults as they meet the system's own.
#pragma once

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultSeam.h"

namespace winapi::seam {

using faultplan::SystemCall;
using faultplan::detail::Decide;
using faultplan::detail::Verdict;

inline int Failed(const Verdict &verdict) {
    errno = static_cast<int>(verdict.value);
    return -1;
}

inline std::size_t Allowed(std::size_t bytes, const Verdict &verdict) {
    return verdict.Shortens() ? std::min<std::size_t>(bytes, verdict.value) : bytes;
}

inline int Open(const char *path, int flags, mode_t mode) {
    const Verdict verdict = Decide(SystemCall::Open);
    return verdict.Fails() ? Failed(verdict) : open(path, flags, mode);
}

inline int Lock(int fd, int operation) {
    const Verdict verdict = Decide(SystemCall::Lock);
    return verdict.Fails() ? Failed(verdict) : flock(fd, operation);
}

// read(2) at the file pointer, or pread(2) at Offset when it is not negative.
inline ssize_t Read(int fd, void *buffer, std::size_t bytes, off_t offset = -1) {
    const Verdict verdict = Decide(SystemCall::Read);
    if (verdict.Fails()) return Failed(verdict);
    const std::size_t allowed = Allowed(bytes, verdict);
    return offset < 0 ? read(fd, buffer, allowed) : pread(fd, buffer, allowed, offset);
}

// write(2) at the file pointer, or pwrite(2) at Offset when it is not negative.
inline ssize_t Write(int fd, const void *buffer, std::size_t bytes, off_t offset = -1) {
    const Verdict verdict = Decide(SystemCall::Write);
    if (verdict.Fails()) return Failed(verdict);
    const std::size_t allowed = Allowed(bytes, verdict);
    return offset < 0 ? write(fd, buffer, allowed) : pwrite(fd, buffer, allowed, offset);
}

inline off_t Seek(int fd, off_t offset, int whence) {
    const Verdict verdict = Decide(SystemCall::Seek);
    return verdict.Fails() ? Failed(verdict) : lseek(fd, offset, whence);
}

inline int Stat(int fd, struct stat *status) {
    const Verdict verdict = Decide(SystemCall::Stat);
    return verdict.Fails() ? Failed(verdict) : fstat(fd, status);
}

inline int StatPath(const char *path, struct stat *status) {
    const Verdict verdict = Decide(SystemCall::StatPath);
    return verdict.Fails() ? Failed(verdict) : stat(path, status);
}

inline int StatTimes(int fd, const char *path, int flags, unsigned mask, struct statx *status) {
    const Verdict verdict = Decide(SystemCall::StatTimes);
    return verdict.Fails() ? Failed(verdict) : statx(fd, path, flags, mask, status);
}

inline int Truncate(int fd, off_t size) {
    const Verdict verdict = Decide(SystemCall::Truncate);
    return verdict.Fails() ? Failed(verdict) : ftruncate(fd, size);
}

inline int Sync(int fd) {
    const Verdict verdict = Decide(SystemCall::Sync);
    return verdict.Fails() ? Failed(verdict) : fsync(fd);
}

// The descriptor is released even when the plan fails the call, as close(2) releases it when it
// reports an error.
inline int Close(int fd) {
    const Verdict verdict = Decide(SystemCall::Close);
    const int result = close(fd);
    return verdict.Fails() ? Failed(verdict) : result;
}

}  // namespace winapi::seam
