// Opening the registry: only the user's own file, in the user's own folder, decides what a
// process loads.
#include "RegistryFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <winapi/ComErrors.h>

#include "ErrorObject.h"
#include "Utf16.h"

namespace com::registry {

namespace {

bool MakeFolders(const std::string &folder) {
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// Whose registry decides what this process loads: only a file or folder of the effective user
// that no one else can write. Refused, with the reason as the thread's error object.
LONG CheckOwner(const std::string &path, const struct stat &status, bool folder) {
    const bool rightKind = folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
    if (rightKind && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return ERROR_SUCCESS;
    com::ReportError(u"Registry",
                     com::ToUtf16("The registry " + std::string(folder ? "folder " : "file ") +
                                  path + " is refused: it must be a " +
                                  (folder ? "folder" : "regular file") +
                                  " of this user that no one else can write (chmod go-w)."));
    return ERROR_ACCESS_DENIED;
}

LONG CheckFolder(const std::string &folder) {
    struct stat status;
    if (::lstat(folder.c_str(), &status) != 0) return ERROR_PATH_NOT_FOUND;
    return CheckOwner(folder, status, true);
}

// Opens the registry file without following a link, creating it (0600) when missing, for
// writing where it may be written, else for reading; refuses a file that is not the user's own.
LONG OpenRegistryFile(const std::string &path, Access *access) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    *access = Access::ReadWrite;
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        *access = errno == EROFS ? Access::ReadOnlyMedium : Access::ReadOnly;
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        if (errno == ELOOP) {
            struct stat link;
            link.st_mode = S_IFLNK;
            return CheckOwner(path, link, false);
        }
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    }
    struct stat status;
    const bool known = ::fstat(fd, &status) == 0;
    ::close(fd);
    return known ? CheckOwner(path, status, false) : ERROR_ACCESS_DENIED;
}

// A file on a read-only medium cannot change under the reader: it is read without locks, as no
// shared-memory file can be made beside it there.
sqlite3 *OpenDatabase(const std::string &path, Access access, LONG *error) {
    sqlite3 *database = nullptr;
    int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    flags |= access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    const std::string name = access == Access::ReadOnlyMedium
                                 ? "file:" + path + "?immutable=1"
                                 : "file:" + path;
    const int code = sqlite3_open_v2(name.c_str(), &database, flags, nullptr);
    if (code == SQLITE_OK) return database;
    *error = StoreError(code, ERROR_ACCESS_DENIED);
    sqlite3_close(database);
    return nullptr;
}

}  // namespace

std::string RegistryFolder() {
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return std::string(dataHome) + "/tresk";
    const char *home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/tresk";
}

LONG StoreError(int code, LONG otherwise) {
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ERROR_BUSY;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return ERROR_ACCESS_DENIED;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return ERROR_BADDB;
        case SQLITE_FULL:
            return ERROR_DISK_FULL;
        case SQLITE_NOMEM:
            return ERROR_OUTOFMEMORY;
        default:
            return otherwise;
    }
}

sqlite3 *OpenRegistry(const std::string &folder, const std::string &path, Access *access,
                      LONG *error) {
    LONG status = MakeFolders(folder) ? CheckFolder(folder) : ERROR_PATH_NOT_FOUND;
    if (status == ERROR_SUCCESS) status = OpenRegistryFile(path, access);
    if (status == ERROR_SUCCESS) return OpenDatabase(path, *access, error);
    *error = status;
    return nullptr;
}

}  // namespace com::registry
