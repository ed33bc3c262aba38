#include "ErrnoMap.h"

#include <climits>
#include <cstring>
#include <string_view>

#include <sys/stat.h>

namespace winapi {
namespace {

// Whether the folder that would hold the last component of `path` exists.
bool ParentFolderExists(const char *path) {
    std::string_view text(path);
    while (text.size() > 1 && text.back() == '/') {
        text.remove_suffix(1);
    }
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) return true;
    const std::size_t parentLength = slash == 0 ? 1 : slash;
    // A longer path would have failed with ENAMETOOLONG, not ENOENT.
    char parent[PATH_MAX];
    if (parentLength >= sizeof parent) return false;
    std::memcpy(parent, path, parentLength);
    parent[parentLength] = '\0';
    struct stat status;
    return stat(parent, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

DWORD WindowsErrorFromPathErrno(int error, const char *path) {
    if (error != ENOENT) return WindowsErrorFromErrno(error);
    if (*path == '\0' || !ParentFolderExists(path)) return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace winapi
