// Joining a folder and a file name into a normalised path, and splitting a path into its folder
// and its file name. The separator is '/', and a path is absolute when it begins with it.
#include <algorithm>
#include <string_view>

#include "TreskCores.h"

using winapi::GetFullPathNameA;
using winapi::GetFullPathNameW;
using winapi::MAX_PATH;
using winapi::NormalizePathTextA;
using winapi::NormalizePathTextW;

namespace {

DWORD GetFullPathNameT(const char *name, char *path) {
    return GetFullPathNameA(name, MAX_PATH, path, nullptr);
}

DWORD GetFullPathNameT(const char16_t *name, char16_t *path) {
    return GetFullPathNameW(name, MAX_PATH, path, nullptr);
}

DWORD NormalizePathTextT(const char *name, char *path) {
    return NormalizePathTextA(name, MAX_PATH, path);
}

DWORD NormalizePathTextT(const char16_t *name, char16_t *path) {
    return NormalizePathTextW(name, MAX_PATH, path);
}

template <typename Char>
std::basic_string_view<Char> TextOf(const Char *text) {
    return text == nullptr ? std::basic_string_view<Char>() : std::basic_string_view<Char>(text);
}

// The folder name, a separator and the file name, or whichever of the two is there. False when
// the path would not fit MAX_PATH with its terminator.
template <typename Char>
bool Compose(std::basic_string_view<Char> folder, std::basic_string_view<Char> file,
             Char (&path)[MAX_PATH]) {
    const bool both = !folder.empty() && !file.empty();
    if (folder.size() + (both ? 1 : 0) + file.size() >= MAX_PATH) return false;
    Char *end = std::copy(folder.begin(), folder.end(), path);
    if (both) *end++ = Char{'/'};
    end = std::copy(file.begin(), file.end(), end);
    *end = Char{};
    return true;
}

// Copies the text with its terminator when it fits `size` units.
template <typename Char>
bool CopyFitting(std::basic_string_view<Char> text, Char *output, std::int32_t size) {
    if (static_cast<std::int64_t>(text.size()) >= size) return false;
    *std::copy(text.begin(), text.end(), output) = Char{};
    return true;
}

// An absolute path, or any path to expand, is made complete against the current folder; any
// other is normalised as text and stays relative, keeping its leading ".." components.
template <typename Char, typename Fail>
std::int32_t MakePathSteps(const Char *FolderName, const Char *FileName, Char *Path,
                           std::int32_t Size, int Expand, Fail fail) {
    const auto folder = TextOf(FolderName);
    const auto file = TextOf(FileName);
    Char composed[MAX_PATH];
    if (Path == nullptr || Size <= 0 || (folder.empty() && file.empty()) ||
        !Compose(folder, file, composed)) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    Char normalized[MAX_PATH];
    const bool absolute = Expand != 0 || composed[0] == Char{'/'};
    const DWORD length = absolute ? GetFullPathNameT(composed, normalized)
                                  : NormalizePathTextT(composed, normalized);
    if (length == 0 || length >= MAX_PATH ||
        !CopyFitting(std::basic_string_view<Char>(normalized, length), Path, Size)) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    return static_cast<std::int32_t>(length);
}

// The folder is everything before the last separator, the root staying "/"; the file name is
// everything after it.
template <typename Char, typename Fail>
std::int32_t SplitNormalized(std::basic_string_view<Char> path, Char *FolderName,
                             std::int32_t FolderSize, Char *FileName, std::int32_t FileSize,
                             Fail fail) {
    const std::size_t slash = path.rfind(Char{'/'});
    const bool hasFolder = slash != std::basic_string_view<Char>::npos;
    const auto folder = hasFolder ? path.substr(0, std::max<std::size_t>(slash, 1))
                                  : std::basic_string_view<Char>();
    const auto file = hasFolder ? path.substr(slash + 1) : path;
    if (FolderName != nullptr && !CopyFitting(folder, FolderName, FolderSize)) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (FileName != nullptr && !CopyFitting(file, FileName, FileSize)) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    return 0;
}

// The path is normalised as MakePath does, then split.
template <typename Char, typename Fail>
std::int32_t SplitPathSteps(const Char *Path, Char *FolderName, std::int32_t FolderSize,
                            Char *FileName, std::int32_t FileSize, int Expand, Fail fail) {
    if (Path == nullptr || (FolderName == nullptr && FileName == nullptr)) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    Char normalized[MAX_PATH];
    const std::int32_t length =
        MakePathSteps(Path, static_cast<const Char *>(nullptr), normalized, MAX_PATH, Expand, fail);
    if (length < 0) return length;
    return SplitNormalized(std::basic_string_view<Char>(normalized, length), FolderName, FolderSize,
                           FileName, FileSize, fail);
}

}  // namespace

std::int32_t Tresk::MakePath(const char *FolderName, const char *FileName, char *Path,
                             std::int32_t Size, int Expand) {
    ClearError();
    return MakePathSteps(FolderName, FileName, Path, Size, Expand, FailureRecorder());
}

std::int32_t Tresk::MakePath(const char16_t *FolderName, const char16_t *FileName, char16_t *Path,
                             std::int32_t Size, int Expand) {
    ClearError();
    return MakePathSteps(FolderName, FileName, Path, Size, Expand, FailureRecorder());
}

std::int32_t Tresk::SplitPath(const char *Path, char *FolderName, std::int32_t FolderSize,
                              char *FileName, std::int32_t FileSize, int Expand) {
    ClearError();
    return SplitPathSteps(Path, FolderName, FolderSize, FileName, FileSize, Expand,
                          FailureRecorder());
}

std::int32_t Tresk::SplitPath(const char16_t *Path, char16_t *FolderName, std::int32_t FolderSize,
                              char16_t *FileName, std::int32_t FileSize, int Expand) {
    ClearError();
    return SplitPathSteps(Path, FolderName, FolderSize, FileName, FileSize, Expand,
                          FailureRecorder());
}
