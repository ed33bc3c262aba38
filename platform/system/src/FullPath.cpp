// GetFullPathName: a path made absolute against the current folder and normalised as text.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include <unistd.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"
#include "LastError.h"
#include "PathText.h"
#include "Utf8Text.h"

namespace winapi {
namespace {

// getcwd allocates its result with malloc, so it must be released with free and not with delete.
struct FreeText {
    void operator()(char *text) const { std::free(text); }
};

struct FullPathText {
    std::unique_ptr<char[]>
        text;  // Null when the path could not be formed; the last error says why.
    // Counts the units before the terminator.
    std::size_t length = 0;
};

// Joins the current folder, a separator and `name`, then lets NormalizePath resolve the result in
// place. `name` must not be empty, because its first character is read; both callers reject empty
// names beforehand. With folder "/a/b" and name "../c" the joined text is "/a/b/../c", 9
// characters, which becomes "/a/c" with length 4.
FullPathText MakeFullPath(std::string_view name) {
    FullPathText result;
    std::unique_ptr<char, FreeText> currentFolder;
    std::string_view base;
    if (name.front() != '/') {
        // With a null buffer and size 0, getcwd allocates as much as the folder's name needs.
        currentFolder.reset(getcwd(nullptr, 0));
        if (!currentFolder) {
            SetLastError(WindowsErrorFromErrno(errno));
            return result;
        }
        base = currentFolder.get();
    }
    // For an absolute name `base` is empty, so the text starts with two separators, which
    // NormalizePath reduces to one.
    const std::size_t size = base.size() + 1 + name.size();
    // The extra character is needed twice: NormalizePath ends even the last component with a
    // separator while it works, and the terminator goes in afterwards.
    result.text.reset(new (std::nothrow) char[size + 1]);
    if (!result.text) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return result;
    }
    char *end = std::copy(base.begin(), base.end(), result.text.get());
    *end++ = '/';
    std::copy(name.begin(), name.end(), end);
    result.length = NormalizePath(result.text.get(), size);
    result.text[result.length] = '\0';
    return result;
}

// The last component, or null when the path ends with a separator.
template <typename Char>
Char *LastComponent(Char *path, std::size_t length) {
    // `length` is at least 1 and the path starts with a separator, which also stops the loop
    // below.
    if (path[length - 1] == Char{'/'}) return nullptr;
    std::size_t start = length;
    while (path[start - 1] != Char{'/'}) {
        --start;
    }
    return path + start;
}

// The length without terminator when the path fits the room, else the room it needs.
template <typename Char>
DWORD Deliver(const Char *path, std::size_t length, DWORD room, Char *buffer, Char **filePart) {
    // "/a/c" has length 4 and needs room 5: with room 4 the result is 5, and neither `buffer` nor
    // `filePart` is written.
    if (length >= room) return static_cast<DWORD>(length + 1);
    std::copy(path, path + length + 1, buffer);
    if (filePart != nullptr) *filePart = LastComponent(buffer, length);
    return static_cast<DWORD>(length);
}

// A null buffer is accepted only with room 0, which lets a caller ask for the size first.
bool AreValidArguments(const void *name, bool emptyName, DWORD room, const void *buffer) {
    return name != nullptr && !emptyName && (buffer != nullptr || room == 0);
}

}  // namespace
}  // namespace winapi

using namespace winapi;

namespace winapi {

DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR *filePart) {
    const bool empty = fileName != nullptr && *fileName == '\0';
    if (!AreValidArguments(fileName, empty, bufferLength, buffer)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const FullPathText full = MakeFullPath(fileName);
    if (!full.text) return 0;
    return Deliver(full.text.get(), full.length, bufferLength, buffer, filePart);
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR *filePart) {
    const bool empty = fileName != nullptr && *fileName == u'\0';
    if (!AreValidArguments(fileName, empty, bufferLength, buffer)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const auto name = Utf8FromWide(fileName);
    if (!name) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
    const FullPathText full = MakeFullPath(name.get());
    // MakeFullPath has already set the last error.
    if (!full.text) return 0;
    // Converted back before delivery, so that the length and the room are both counted in UTF-16
    // units, not UTF-8 bytes.
    const WideText wide = WideFromUtf8({full.text.get(), full.length});
    if (!wide.units) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
    return Deliver(wide.units.get(), wide.length, bufferLength, buffer, filePart);
}

}  // namespace winapi
