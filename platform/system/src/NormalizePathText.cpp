// NormalizePathText: the text normaliser of GetFullPathName, offered on its own for paths that
// are to stay relative.
#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include <winapi/Kernel32.h>
#include <winapi/PathText.h>

#include "LastError.h"
#include "PathText.h"

namespace winapi {
namespace {

// Works on a copy, so `path` is left alone and a result that does not fit leaves `buffer`
// unwritten. "a/../b" becomes "b": room 2 returns 1, while room 1 returns 2, the room needed with
// the terminator.
template <typename Char>
DWORD NormalizeInto(const Char *path, DWORD room, Char *buffer) {
    if (path == nullptr || *path == Char{} || (buffer == nullptr && room != 0)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const std::size_t length = std::char_traits<Char>::length(path);
    // NormalizePath needs the extra unit: it writes ".." as "../" before leaving the last
    // separator out of the length.
    const std::unique_ptr<Char[]> text(new (std::nothrow) Char[length + 1]);
    if (!text) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
    std::copy(path, path + length, text.get());
    const std::size_t normalized = NormalizePath(text.get(), length);
    // Also taken for room 0, the only case in which `buffer` may be null.
    if (normalized >= room) return static_cast<DWORD>(normalized + 1);
    std::copy(text.get(), text.get() + normalized, buffer);
    buffer[normalized] = Char{};
    return static_cast<DWORD>(normalized);
}

}  // namespace
}  // namespace winapi

namespace winapi {

DWORD NormalizePathTextA(LPCSTR path, DWORD bufferLength, LPSTR buffer) {
    return winapi::NormalizeInto(path, bufferLength, buffer);
}

DWORD NormalizePathTextW(LPCWSTR path, DWORD bufferLength, LPWSTR buffer) {
    return winapi::NormalizeInto(path, bufferLength, buffer);
}

}  // namespace winapi
