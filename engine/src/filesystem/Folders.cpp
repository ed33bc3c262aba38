// The five special folders, without a trailing separator (the root stays "/").
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "TreskCores.h"

#include "typed/TextUnits.h"

using winapi::GetCurrentDirectoryA;
using winapi::GetCurrentDirectoryW;
using winapi::GetLastError;
using winapi::GetModuleFileNameA;
using winapi::GetModuleFileNameW;
using winapi::GetSystemDirectoryA;
using winapi::GetSystemDirectoryW;
using winapi::GetTempPathA;
using winapi::GetTempPathW;
using winapi::GetWindowsDirectoryA;
using winapi::GetWindowsDirectoryW;
using winapi::MAX_PATH;

namespace {

// Room for the program's folder, terminator included.
constexpr std::int32_t kProgramFolderRoom = 256;

// The overloads let the templates below pick the 8-bit or the UTF-16 system call by buffer type.
// The default case stands for the current folder alone, because FolderSteps has already refused
// numbers out of range and sent ZVX_FOLDER_EXEC to ProgramFolder.
DWORD QueryFolder(std::int32_t Folder, char *buffer, DWORD size) {
    switch (Folder) {
        case ZVX_FOLDER_WINDOWS:
            return GetWindowsDirectoryA(buffer, size);
        case ZVX_FOLDER_SYSTEM:
            return GetSystemDirectoryA(buffer, size);
        case ZVX_FOLDER_TEMP:
            return GetTempPathA(size, buffer);
        default:
            return GetCurrentDirectoryA(size, buffer);
    }
}

DWORD QueryFolder(std::int32_t Folder, char16_t *buffer, DWORD size) {
    switch (Folder) {
        case ZVX_FOLDER_WINDOWS:
            return GetWindowsDirectoryW(buffer, size);
        case ZVX_FOLDER_SYSTEM:
            return GetSystemDirectoryW(buffer, size);
        case ZVX_FOLDER_TEMP:
            return GetTempPathW(size, buffer);
        default:
            return GetCurrentDirectoryW(size, buffer);
    }
}

// The null module handle names the running program's own file. Up to MAX_PATH units are written,
// so `name` must point to an array of at least that size.
DWORD GetModuleFileNameT(char *name) {
    return GetModuleFileNameA(nullptr, name, MAX_PATH);
}

DWORD GetModuleFileNameT(char16_t *name) {
    return GetModuleFileNameW(nullptr, name, MAX_PATH);
}

// The untyped pointer lets one check serve both character widths.
bool IsValidRequest(std::int32_t Folder, const void *FolderName, std::int32_t Size) {
    return FolderName != nullptr && Size > 0 && Folder >= ZVX_FOLDER_WINDOWS &&
           Folder <= ZVX_FOLDER_EXEC;
}

// The Windows, system, temporary or current folder. The temporary folder loses its last
// character, the separator that GetTempPath adds; the others lose a trailing separator.
template <typename Char, typename Fail>
std::int32_t QueriedFolder(std::int32_t Folder, Char *FolderName, std::int32_t Size, Fail fail) {
    const DWORD length = QueryFolder(Folder, FolderName, static_cast<DWORD>(Size));
    // A buffer that is too small yields the room needed, terminator included, instead of the
    // length written: "/usr/lib" with a Size of 8 gives 9 and fails here.
    if (length > static_cast<DWORD>(Size)) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (length == 0) return fail(ZVX_FAILURE_INTERNAL, GetLastError());
    const bool dropLast = Folder == ZVX_FOLDER_TEMP || FolderName[length - 1] == Char{'/'};
    // "/tmp/" has length 5 and keeps 4 characters, "/tmp"; a lone "/" has length 1 and is kept
    // whole, so the result is never empty.
    const DWORD kept = length > 1 && dropLast ? length - 1 : length;
    FolderName[kept] = Char{};
    return static_cast<std::int32_t>(kept);
}

// The folder of the program file: its name split without expansion.
template <typename Char, typename Fail>
std::int32_t ProgramFolder(Tresk &self, Char *FolderName, std::int32_t Size, Fail fail) {
    Char program[MAX_PATH];
    const DWORD length = GetModuleFileNameT(program);
    // A name too long for the array is cut and reported with a length of MAX_PATH, so that value
    // is a failure as well as 0.
    if (length == 0 || length >= MAX_PATH) return fail(ZVX_FAILURE_INTERNAL, GetLastError());
    Char folder[kProgramFolderRoom];
    const std::int32_t split =
        self.SplitPath(program, folder, kProgramFolderRoom, static_cast<Char *>(nullptr), 0, 0);
    // SplitPath has already recorded its own failure, such as a folder too long for the local
    // array, so its result is passed on without `fail`.
    if (split != 0) return split;
    const std::basic_string_view<Char> name(folder);
    // The terminator needs a unit too: "/opt/app" has 8 characters and needs a Size of at least 9.
    if (static_cast<std::int32_t>(name.size()) >= Size) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    *std::copy(name.begin(), name.end(), FolderName) = Char{};
    return static_cast<std::int32_t>(name.size());
}

template <typename Char, typename Fail>
std::int32_t FolderSteps(Tresk &self, std::int32_t Folder, Char *FolderName, std::int32_t Size,
                         Fail fail) {
    if (!IsValidRequest(Folder, FolderName, Size)) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (Folder == ZVX_FOLDER_EXEC) return ProgramFolder(self, FolderName, Size, fail);
    return QueriedFolder(Folder, FolderName, Size, fail);
}

}  // namespace

std::int32_t Tresk::GetFolder(std::int32_t Folder, char *FolderName, std::int32_t Size) {
    ClearError();
    return FolderSteps(*this, Folder, FolderName, Size, FailureRecorder());
}

// Without Unicode calls the 8-bit form fills a buffer of Size + 1 bytes, and its result is
// converted through the code page.
std::int32_t Tresk::GetFolder(std::int32_t Folder, char16_t *FolderName, std::int32_t Size) {
    ClearError();
    const auto fail = FailureRecorder();
    // A bad request also goes this way, so that FolderSteps records the error and Size is known to
    // be positive before it sets the allocation.
    if (UsesUnicodeCalls() || !IsValidRequest(Folder, FolderName, Size)) {
        return FolderSteps(*this, Folder, FolderName, Size, fail);
    }
    char *narrow = tresk_memory::AllocateArray<char>(static_cast<std::size_t>(Size) + 1);
    if (narrow == nullptr) return fail(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    // The 8-bit overload records its own failure; a negative result skips the conversion and is
    // returned as it is, with FolderName untouched.
    std::int32_t result = GetFolder(Folder, narrow, Size);
    if (result > 0) {  // the bytes fitted with their terminator, so Size - 1 is at least 1
        // One unit is held back, so the terminator fits even when the conversion fills all the
        // room it was given.
        const int converted = text::Convert(m_codePage, narrow, result, FolderName, Size - 1);
        FolderName[converted] = u'\0';
        result = converted > 0 ? converted : fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    }
    tresk_memory::Release(narrow);
    return result;
}
