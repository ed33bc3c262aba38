// CopyFile: the contents, permission bits and modification time of a regular file. The copy is
// written to a temporary file in the destination's folder and renamed to the destination once
// complete and on the disk, so that a failure or a crash leaves no partly written destination and an
// existing destination unchanged, and a file copied onto itself stays whole.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "LastError.h"
#include "Utf8Text.h"

namespace winapi {
namespace {

constexpr std::size_t kChunkSize = 65536;
constexpr char kTemporaryName[] = ".copy-XXXXXX";
constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { close(m_fd); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Non-blocking, so that opening a FIFO cannot hang; reads of regular files do not change.
int OpenSource(const char *path) {
    int fd;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Only a regular file is copied: a folder or a device is refused with access denied.
DWORD CheckSource(int fd, struct stat &status) {
    if (fstat(fd, &status) != 0) return WindowsErrorFromErrno(errno);
    return S_ISREG(status.st_mode) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// An existing destination may be replaced only when asked, and never when it is a folder or
// read-only. A missing folder of the name shows when the temporary file is made.
DWORD CheckDestination(const char *path, bool failIfExists) {
    struct stat status;
    if (lstat(path, &status) != 0) {
        return errno == ENOENT ? ERROR_SUCCESS : WindowsErrorFromPathErrno(errno, path);
    }
    if (failIfExists) return ERROR_FILE_EXISTS;
    if (S_ISDIR(status.st_mode) || (status.st_mode & S_IWUSR) == 0) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

bool WriteAll(int fd, const char *bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

DWORD CopyContents(int from, int to) {
    const std::unique_ptr<char[]> chunk(new (std::nothrow) char[kChunkSize]);
    if (!chunk) return ERROR_NOT_ENOUGH_MEMORY;
    for (;;) {
        const ssize_t got = read(from, chunk.get(), kChunkSize);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return WindowsErrorFromErrno(errno);
        if (got == 0) return ERROR_SUCCESS;
        if (!WriteAll(to, chunk.get(), static_cast<std::size_t>(got))) {
            return WindowsErrorFromErrno(errno);
        }
    }
}

// The length of the folder part of a path with its last separator; 0 for a bare name.
std::size_t FolderLength(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The copy under a temporary name beside the destination, removed unless it was renamed to the
// destination.
class TemporaryFile {
public:
    explicit TemporaryFile(const char *destination) {
        const std::string_view name(destination);
        const std::size_t folderLength = FolderLength(name);
        m_path.reset(new (std::nothrow) char[folderLength + sizeof kTemporaryName]);
        if (!m_path) {
            m_error = ERROR_NOT_ENOUGH_MEMORY;
            return;
        }
        name.copy(m_path.get(), folderLength);
        std::string_view(kTemporaryName, sizeof kTemporaryName)
            .copy(m_path.get() + folderLength, sizeof kTemporaryName);
        m_fd = mkostemp(m_path.get(), O_CLOEXEC);
        if (m_fd < 0) {
            m_error = WindowsErrorFromPathErrno(errno, destination);
            m_path.reset();
            return;
        }
        m_folder = OpenFolder(folderLength);
        if (m_folder < 0) m_error = WindowsErrorFromErrno(errno);
    }
    ~TemporaryFile() {
        if (m_fd >= 0) close(m_fd);
        if (m_folder >= 0) close(m_folder);
        if (m_path && !m_renamed) unlink(m_path.get());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // ERROR_SUCCESS when the file was made.
    DWORD Error() const { return m_error; }
    int Get() const { return m_fd; }

    // Gives the copy the source's permission bits and modification time, writes it to the disk
    // and closes it, so that a crash after the rename cannot leave an empty or partial
    // destination.
    DWORD Finish(const struct stat &source) {
        if (fchmod(m_fd, source.st_mode & kPermissionBits) != 0)
            return WindowsErrorFromErrno(errno);
        const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
        if (futimens(m_fd, times) != 0) return WindowsErrorFromErrno(errno);
        if (fsync(m_fd) != 0) return WindowsErrorFromErrno(errno);
        const int fd = m_fd;
        m_fd = -1;
        if (close(fd) != 0) return WindowsErrorFromErrno(errno);
        return ERROR_SUCCESS;
    }

    // Renames the closed copy to the destination, refusing an existing one when asked.
    DWORD Publish(const char *destination, bool failIfExists) {
        const unsigned flags = failIfExists ? RENAME_NOREPLACE : 0;
        if (renameat2(AT_FDCWD, m_path.get(), AT_FDCWD, destination, flags) == 0) {
            m_renamed = true;
            return SyncFolder();
        }
        if (failIfExists && errno == EINVAL) return PublishAsLink(destination);
        return WindowsErrorFromPathErrno(errno, destination);
    }

private:
    // Opens the folder part of the temporary name (the current folder for a bare name).
    int OpenFolder(std::size_t folderLength) {
        if (folderLength == 0) return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const char kept = m_path[folderLength];
        m_path[folderLength] = '\0';
        const int fd = open(m_path.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_path[folderLength] = kept;
        return fd;
    }

    // Writes the folder's entries to the disk. A file system that cannot sync a folder (EINVAL)
    // keeps its entries as it keeps them.
    DWORD SyncFolder() {
        if (fsync(m_folder) != 0 && errno != EINVAL) return WindowsErrorFromErrno(errno);
        return ERROR_SUCCESS;
    }

    // For a file system without RENAME_NOREPLACE: a hard link refuses an existing name too; the
    // temporary name goes with the object.
    DWORD PublishAsLink(const char *destination) {
        if (link(m_path.get(), destination) != 0)
            return WindowsErrorFromPathErrno(errno, destination);
        return SyncFolder();
    }

    std::unique_ptr<char[]> m_path;  // null when no file was made
    int m_fd = -1;
    int m_folder = -1;  // the folder that holds the copy, synced once the copy has its name
    bool m_renamed = false;
    DWORD m_error = ERROR_SUCCESS;
};

DWORD CopyPath(const char *source, const char *destination, bool failIfExists) {
    if (*destination == '\0') return ERROR_PATH_NOT_FOUND;
    const int fd = OpenSource(source);
    if (fd < 0) return WindowsErrorFromPathErrno(errno, source);
    const Descriptor input(fd);
    struct stat status;
    if (const DWORD error = CheckSource(input.Get(), status)) return error;
    if (const DWORD error = CheckDestination(destination, failIfExists)) return error;
    TemporaryFile copy(destination);
    if (const DWORD error = copy.Error()) return error;
    if (const DWORD error = CopyContents(input.Get(), copy.Get())) return error;
    if (const DWORD error = copy.Finish(status)) return error;
    return copy.Publish(destination, failIfExists);
}

BOOL Succeed(DWORD error) {
    return error == ERROR_SUCCESS ? TRUE : FailWith(error);
}

}  // namespace
}  // namespace winapi

using faultplan::Service;
using faultplan::detail::Decide;
using winapi::FailWith;

namespace winapi {

BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
    if (const auto verdict = Decide(Service::CopyFile); verdict.Fails()) {
        return FailWith(verdict.value);
    }
    if (existingFileName == nullptr || newFileName == nullptr) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    return winapi::Succeed(winapi::CopyPath(existingFileName, newFileName, failIfExists != 0));
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
    if (const auto verdict = Decide(Service::CopyFile); verdict.Fails()) {
        return FailWith(verdict.value);
    }
    if (existingFileName == nullptr || newFileName == nullptr) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const auto source = winapi::Utf8FromWide(existingFileName);
    const auto destination = winapi::Utf8FromWide(newFileName);
    if (!source || !destination) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
    return winapi::Succeed(winapi::CopyPath(source.get(), destination.get(), failIfExists != 0));
}

}  // namespace winapi
