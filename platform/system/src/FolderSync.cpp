#include "FolderSync.h"

#include <cerrno>
#include <memory>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include <winapi/Errors.h>

#include "ErrnoMap.h"

namespace winapi {

DWORD SyncFolder(int fd) {
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno != EINVAL) return WindowsErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

DWORD SyncFolderOf(const char *path) {
    const std::string_view name(path);
    const std::size_t slash = name.rfind('/');
    const std::size_t length = slash == std::string_view::npos ? 0 : (slash == 0 ? 1 : slash);
    std::unique_ptr<char[]> folder(new (std::nothrow) char[length + 2]);
    if (!folder) return ERROR_NOT_ENOUGH_MEMORY;
    if (length == 0) {
        folder[0] = '.';
        folder[1] = '\0';
    } else {
        name.copy(folder.get(), length);
        folder[length] = '\0';
    }
    const int fd = open(folder.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return WindowsErrorFromErrno(errno);
    const DWORD error = SyncFolder(fd);
    close(fd);
    return error;
}

}  // namespace winapi
