// CopyFile: the contents, permission bits and modification time of a regular file. The copy is
// written to an unnamed file in the destination's folder and given the destination's name once
// complete and on the disk, so that a failure or a crash leaves no partly written destination and an
// existing destination unchanged, and a file copied onto itself stays whole. Where the file system
// has no unnamed files, the copy waits under a name fixed for the destination, which the next
// copy to it clears.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "FolderSync.h"
#include "LastError.h"
#include "Utf8Text.h"

namespace winapi {
namespace {

constexpr std::size_t kChunkSize = 65536;
constexpr char kStandbyPrefix[] = ".copy-";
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

// The name under which a copy to `fileName` waits for its rename where it must have one: fixed
// for the destination (a hash of its name, so that it fits any name's length), so that a copy
// that a crash left behind is cleared by the next copy to the same destination.
constexpr std::size_t kStandbyLength = sizeof kStandbyPrefix - 1 + 16;

void WriteStandbyName(std::string_view fileName, char *name) {
    std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
    for (const char c : fileName) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    std::snprintf(name, kStandbyLength + 1, "%s%016llx", kStandbyPrefix,
                  static_cast<unsigned long long>(hash));
}

// The copy in the destination's folder: an unnamed file (O_TMPFILE) where the file system makes
// one, which a crash leaves nowhere, else a file under the standby name. It is given the
// destination's name only when complete; the standby name goes with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(const char *destination) {
        const std::string_view name(destination);
        const std::size_t folderLength = FolderLength(name);
        m_standby.reset(new (std::nothrow) char[folderLength + kStandbyLength + 1]);
        if (!m_standby) {
            m_error = ERROR_NOT_ENOUGH_MEMORY;
            return;
        }
        name.copy(m_standby.get(), folderLength);
        WriteStandbyName(name.substr(folderLength), m_standby.get() + folderLength);
        m_folder = OpenFolder(folderLength);
        if (m_folder < 0) {
            m_error = WindowsErrorFromPathErrno(errno, destination);
            return;
        }
        m_fd = openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (m_fd < 0) OpenStandby();
    }
    ~TemporaryFile() {
        if (m_fd >= 0) close(m_fd);
        if (m_folder >= 0) close(m_folder);
        if (m_named) unlink(m_standby.get());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // ERROR_SUCCESS when the file was made.
    DWORD Error() const { return m_error; }
    int Get() const { return m_fd; }

    // Gives the copy the source's permission bits and modification time and writes it to the
    // disk, so that a crash after it is published cannot leave an empty or partial destination.
    DWORD Finish(const struct stat &source) {
        if (fchmod(m_fd, source.st_mode & kPermissionBits) != 0)
            return WindowsErrorFromErrno(errno);
        const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
        if (futimens(m_fd, times) != 0) return WindowsErrorFromErrno(errno);
        if (fsync(m_fd) != 0) return WindowsErrorFromErrno(errno);
        return ERROR_SUCCESS;
    }

    // Gives the finished copy the destination's name, refusing an existing one when asked, and
    // writes the folder's entries to the disk.
    DWORD Publish(const char *destination, bool failIfExists) {
        if (!m_named) {
            if (LinkUnnamed(destination) == 0) return SyncFolder(m_folder);
            if (errno != EEXIST) return WindowsErrorFromPathErrno(errno, destination);
            if (failIfExists) return ERROR_FILE_EXISTS;
            // An existing destination is replaced by a rename, which needs a name to start from.
            unlink(m_standby.get());
            if (LinkUnnamed(m_standby.get()) != 0) return WindowsErrorFromErrno(errno);
            m_named = true;
        }
        const unsigned flags = failIfExists ? RENAME_NOREPLACE : 0;
        if (renameat2(AT_FDCWD, m_standby.get(), AT_FDCWD, destination, flags) == 0) {
            m_named = false;
            return SyncFolder(m_folder);
        }
        if (failIfExists && errno == EINVAL) return PublishAsLink(destination);
        return WindowsErrorFromPathErrno(errno, destination);
    }

private:
    // Opens the folder part of the standby name (the current folder for a bare name).
    int OpenFolder(std::size_t folderLength) {
        if (folderLength == 0) return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const char kept = m_standby[folderLength];
        m_standby[folderLength] = '\0';
        const int fd = open(m_standby.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_standby[folderLength] = kept;
        return fd;
    }

    // The standby name, cleared of a copy that a crash left there.
    void OpenStandby() {
        unlink(m_standby.get());
        m_fd = open(m_standby.get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (m_fd < 0) {
            m_error = WindowsErrorFromPathErrno(errno, m_standby.get());
            return;
        }
        m_named = true;
    }

    // Links the unnamed file under `name`; 0, or -1 with errno set.
    int LinkUnnamed(const char *name) const {
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
        if (linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno == EEXIST) return -1;
        return linkat(m_fd, "", AT_FDCWD, name, AT_EMPTY_PATH);
    }

    // For a file system without RENAME_NOREPLACE: a hard link refuses an existing name too; the
    // standby name goes with the object.
    DWORD PublishAsLink(const char *destination) {
        if (link(m_standby.get(), destination) != 0)
            return WindowsErrorFromPathErrno(errno, destination);
        return SyncFolder(m_folder);
    }

    std::unique_ptr<char[]> m_standby;  // the standby name, with the destination's folder
    int m_fd = -1;
    int m_folder = -1;  // the folder that holds the copy, synced once the copy has its name
    bool m_named = false;  // the copy has the standby name, removed with the object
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
