// The folder queries: fixed system locations for the Windows and system folders, the temporary
// folder and the current folder.
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"
#include "FolderText.h"
#include "LastError.h"

namespace winapi {
namespace {

constexpr std::string_view kWindowsFolder = "/usr";
constexpr std::string_view kSystemFolder = "/usr/lib";
constexpr std::string_view kDefaultTemporaryFolder = "/tmp";

// The order matters: null is ruled out before the first character is read. stat follows links, so
// a link to a folder counts as one.
bool IsAbsoluteFolder(const char *name) {
    struct stat status;
    return name != nullptr && name[0] == '/' && stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

// An unset, relative or unusable TMPDIR gives /tmp. The view may point into the environment, so it
// holds only while that variable is unchanged.
std::string_view TemporaryFolder() {
    const char *folder = std::getenv("TMPDIR");
    return IsAbsoluteFolder(folder) ? std::string_view(folder) : kDefaultTemporaryFolder;
}

// Hands the temporary folder, ending with a separator, to `deliver`.
template <typename Deliver>
DWORD DeliverTemporaryFolder(Deliver deliver) {
    const std::string_view folder = TemporaryFolder();
    // The folder cannot be empty, as it is either the default or begins with a slash, so back() is
    // valid.
    if (folder.back() == '/') return deliver(folder);
    // Room for the name and a separator, with no terminator: the view carries the length and
    // DeliverName adds the terminator.
    const std::unique_ptr<char[]> text(new (std::nothrow) char[folder.size() + 1]);
    if (!text) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
    folder.copy(text.get(), folder.size());
    text[folder.size()] = '/';
    // The text is freed on return, so `deliver` must copy it and not keep the view.
    return deliver(std::string_view(text.get(), folder.size() + 1));
}

// getcwd allocates its result with malloc, so it must go back through free and not delete[].
struct FreeText {
    void operator()(char *text) const { std::free(text); }
};

// Hands the current folder to `deliver`.
template <typename Deliver>
DWORD DeliverCurrentFolder(Deliver deliver) {
    // With a null buffer and size 0 the C library allocates as much as the name needs, so no
    // length limit is set here.
    const std::unique_ptr<char, FreeText> folder(getcwd(nullptr, 0));
    if (!folder) return FailWith(WindowsErrorFromErrno(errno));
    return deliver(folder.get());
}

}  // namespace
}  // namespace winapi

using namespace winapi;

namespace winapi {

// The size counts the terminator: for "/usr" a size of 5 copies the name and returns 4, while a
// size of 4 copies nothing and returns 5.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    return DeliverNarrowName(kWindowsFolder, size, buffer);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    return DeliverWideName(kWindowsFolder, size, buffer);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
    return DeliverNarrowName(kSystemFolder, size, buffer);
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    return DeliverWideName(kSystemFolder, size, buffer);
}

// The returned length includes the added separator: "/tmp/" needs room for 6 and returns 5.
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    return DeliverTemporaryFolder(
        [&](std::string_view folder) { return DeliverNarrowName(folder, bufferLength, buffer); });
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
    return DeliverTemporaryFolder(
        [&](std::string_view folder) { return DeliverWideName(folder, bufferLength, buffer); });
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    return DeliverCurrentFolder(
        [&](std::string_view folder) { return DeliverNarrowName(folder, bufferLength, buffer); });
}

// Room and result count UTF-16 units, not the bytes of the UTF-8 name.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    return DeliverCurrentFolder(
        [&](std::string_view folder) { return DeliverWideName(folder, bufferLength, buffer); });
}

}  // namespace winapi
