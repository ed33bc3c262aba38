// IsSameFile: whether a copy or move from one name to another would reach the file it starts
// from, compared by device and inode.
#include <sys/stat.h>

#include <winapi/Kernel32.h>

#include "Utf8Text.h"

namespace winapi {
namespace {

// The source as a copy reads it (links followed), the destination as a copy replaces it (the
// name itself).
BOOL SamePath(const char *source, const char *destination) {
    struct stat from;
    struct stat to;
    if (stat(source, &from) != 0 || lstat(destination, &to) != 0) return FALSE;
    return from.st_dev == to.st_dev && from.st_ino == to.st_ino;
}

}  // namespace

BOOL IsSameFileA(LPCSTR source, LPCSTR destination) {
    if (source == nullptr || destination == nullptr) return FALSE;
    return SamePath(source, destination);
}

BOOL IsSameFileW(LPCWSTR source, LPCWSTR destination) {
    if (source == nullptr || destination == nullptr) return FALSE;
    const auto from = Utf8FromWide(source);
    const auto to = Utf8FromWide(destination);
    return from && to && SamePath(from.get(), to.get());
}

}  // namespace winapi
