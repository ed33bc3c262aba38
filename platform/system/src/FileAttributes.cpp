// GetFileAttributes: the attribute bits of a name, from stat(2).
#include <cerrno>
#include <string_view>

#include <sys/stat.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"
#include "FaultSeam.h"
#include "SystemCalls.h"
#include "Utf8Text.h"

namespace winapi {
namespace {

DWORD FailAttributes(DWORD error) {
    SetLastError(error);
    return INVALID_FILE_ATTRIBUTES;
}

// The last component of the path, trailing separators left out; empty for the root.
std::string_view LastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A name that begins with a dot is hidden; "." and ".." stand for folders, not for such names.
bool IsHiddenName(std::string_view name) {
    return name.size() > 0 && name[0] == '.' && name != "." && name != "..";
}

DWORD AttributesOf(const char *path) {
    struct stat status;
    if (seam::StatPath(path, &status) != 0) {
        return FailAttributes(WindowsErrorFromPathErrno(errno, path));
    }
    DWORD attributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((status.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (IsHiddenName(LastComponent(path))) attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

}  // namespace
}  // namespace winapi

using faultplan::Service;
using faultplan::detail::Decide;

namespace winapi {

DWORD GetFileAttributesA(LPCSTR fileName) {
    if (const auto verdict = Decide(Service::GetFileAttributes); verdict.Fails()) {
        return winapi::FailAttributes(verdict.value);
    }
    if (fileName == nullptr) return winapi::FailAttributes(ERROR_INVALID_PARAMETER);
    return winapi::AttributesOf(fileName);
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
    if (const auto verdict = Decide(Service::GetFileAttributes); verdict.Fails()) {
        return winapi::FailAttributes(verdict.value);
    }
    if (fileName == nullptr) return winapi::FailAttributes(ERROR_INVALID_PARAMETER);
    const auto path = winapi::Utf8FromWide(fileName);
    if (!path) return winapi::FailAttributes(ERROR_NOT_ENOUGH_MEMORY);
    return winapi::AttributesOf(path.get());
}

}  // namespace winapi
