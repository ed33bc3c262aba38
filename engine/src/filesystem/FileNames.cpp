// Files by name: existence and attributes, copy, move and delete.
#include "TreskCores.h"

#include "NarrowName.h"

using winapi::FILE_ATTRIBUTE_DIRECTORY;
using winapi::GetFileAttributesA;
using winapi::GetFileAttributesW;
using winapi::GetLastError;
using winapi::INVALID_FILE_ATTRIBUTES;
using winapi::IsSameFileA;
using winapi::IsSameFileW;

namespace {

// The 8-bit and UTF-16 overloads of these four wrappers share one name, so the templates below are
// written once and the type of the name selects the system call.
DWORD GetFileAttributesT(const char *name) {
    return GetFileAttributesA(name);
}

DWORD GetFileAttributesT(const char16_t *name) {
    return GetFileAttributesW(name);
}

// The last argument has the opposite sense to Overwrite: non-zero makes an existing destination a
// failure.
BOOL CopyFileT(const char *source, const char *destination, BOOL failIfExists) {
    return winapi::CopyFileA(source, destination, failIfExists);
}

BOOL CopyFileT(const char16_t *source, const char16_t *destination, BOOL failIfExists) {
    return winapi::CopyFileW(source, destination, failIfExists);
}

BOOL IsSameFileT(const char *source, const char *destination) {
    return IsSameFileA(source, destination);
}

BOOL IsSameFileT(const char16_t *source, const char16_t *destination) {
    return IsSameFileW(source, destination);
}

BOOL DeleteFileT(const char *name) {
    return winapi::DeleteFileA(name);
}

BOOL DeleteFileT(const char16_t *name) {
    return winapi::DeleteFileW(name);
}

// 1 for a file, storing its attributes; 0 for a folder or a missing name.
template <typename Char, typename Fail>
std::int32_t CheckNamed(const Char *FileName, std::int32_t *Attributes, Fail fail) {
    // The failure value has to be tested before the folder bit: it has every bit set, so a missing
    // or unreachable name would otherwise pass for a folder and its error would be lost.
    const DWORD attributes = GetFileAttributesT(FileName);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // A missing name or a missing folder on its path is an answer, not a failure, so nothing
        // is recorded for it. Other errors, such as a denied access, go through fail.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
        return fail(ZVX_FAILURE_FILE, error);
    }
    // A folder returns before the store, so the caller's Attributes keep their old value, as they
    // do for a missing name.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    if (Attributes != nullptr) *Attributes = static_cast<std::int32_t>(attributes);
    return 1;
}

// Overwrite 0 turns into failIfExists 1, so an existing destination makes the copy fail; any other
// value turns into 0 and lets it be replaced. The system's error is read at once, before another
// call can change it.
template <typename Char, typename Fail>
std::int32_t CopyNamed(const Char *Source, const Char *Destination, int Overwrite, Fail fail) {
    if (!CopyFileT(Source, Destination, Overwrite == 0))
        return fail(ZVX_FAILURE_FILE, GetLastError());
    return 0;
}

// The result of fail is handed back as it is. These templates have no access to the object, so
// fail is their only way to record an error in it.
template <typename Char, typename Fail>
std::int32_t DeleteNamed(const Char *FileName, Fail fail) {
    if (!DeleteFileT(FileName)) return fail(ZVX_FAILURE_FILE, GetLastError());
    return 0;
}

// A move onto the file itself, by any name, changes nothing. Any other is a copy followed by a
// delete of the source: when the delete fails both files remain.
template <typename Char, typename Fail>
std::int32_t MoveNamed(const Char *Source, const Char *Destination, int Overwrite, Fail fail) {
    // Without this test, a copy onto itself that reported success would be followed by the delete
    // of the only file. With Overwrite 0 the test isn't needed: the destination exists, so the
    // copy is asked to fail and the delete isn't reached.
    if (Overwrite != 0 && IsSameFileT(Source, Destination)) return 0;
    // The source is deleted only once the copy has succeeded. This relies on fail returning a
    // negative value; a failure of 0 or above would let the delete run.
    if (const std::int32_t copied = CopyNamed(Source, Destination, Overwrite, fail); copied < 0) {
        return copied;
    }
    return DeleteNamed(Source, fail);
}

// Runs `call` with both UTF-16 names converted to 8-bit text: its failure, else 0.
template <typename Fail, typename Call>
std::int32_t WithNarrowNames(const char16_t *Source, const char16_t *Destination,
                             std::uint32_t codePage, Fail fail, Call call) {
    // The second conversion runs inside the callback of the first, so both 8-bit names are at hand
    // when call runs.
    return NarrowName::With(Source, codePage, fail, [&](const char *source) {
        return NarrowName::With(Destination, codePage, fail, [&](const char *destination) {
            const std::int32_t result = call(source, destination);
            // Only failures keep their value; a positive result would come out as 0.
            return result < 0 ? result : 0;
        });
    });
}

}  // namespace

// Works by name alone, so no file has to be bound. Results are 1 for a file, 0 for a folder or a
// missing name, and otherwise the recorded failure; a null name is refused before the system is
// asked.
std::int32_t Tresk::CheckFile(const char *FileName, std::int32_t *Attributes) {
    ClearError();
    const auto fail = FailureRecorder();
    if (FileName == nullptr) return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    return CheckNamed(FileName, Attributes, fail);
}

std::int32_t Tresk::CheckFile(const char16_t *FileName, std::int32_t *Attributes) {
    ClearError();
    const auto fail = FailureRecorder();
    if (FileName == nullptr) return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (UsesUnicodeCalls()) return CheckNamed(FileName, Attributes, fail);
    // Without the Unicode calls, the name is converted with the object's code page and the 8-bit
    // overload does the work, recording its own failures.
    return NarrowName::With(FileName, m_codePage, fail, [&](const char *name) {
        const std::int32_t result = CheckFile(name, Attributes);
        // Zero must pass through here as well as failures, since it means that there is no such
        // file; that is why this doesn't fold results to 0 as the copy, move and delete do.
        return result <= 0 ? result : 1;
    });
}

std::int32_t Tresk::CopyFile_(const char *SourceFileName, const char *DestFileName, int Overwrite) {
    ClearError();
    const auto fail = FailureRecorder();
    // Both names are checked before either is converted or used, so a null destination leaves the
    // disk untouched.
    if (SourceFileName == nullptr || DestFileName == nullptr) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    return CopyNamed(SourceFileName, DestFileName, Overwrite, fail);
}

std::int32_t Tresk::CopyFile_(const char16_t *SourceFileName, const char16_t *DestFileName,
                              int Overwrite) {
    ClearError();
    const auto fail = FailureRecorder();
    if (SourceFileName == nullptr || DestFileName == nullptr) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (UsesUnicodeCalls()) return CopyNamed(SourceFileName, DestFileName, Overwrite, fail);
    return WithNarrowNames(SourceFileName, DestFileName, m_codePage, fail,
                           [&](const char *source, const char *destination) {
                               return CopyFile_(source, destination, Overwrite);
                           });
}

std::int32_t Tresk::MoveFile_(const char *SourceFileName, const char *DestFileName, int Overwrite) {
    ClearError();
    const auto fail = FailureRecorder();
    if (SourceFileName == nullptr || DestFileName == nullptr) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    return MoveNamed(SourceFileName, DestFileName, Overwrite, fail);
}

std::int32_t Tresk::MoveFile_(const char16_t *SourceFileName, const char16_t *DestFileName,
                              int Overwrite) {
    ClearError();
    const auto fail = FailureRecorder();
    if (SourceFileName == nullptr || DestFileName == nullptr) {
        return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    if (UsesUnicodeCalls()) return MoveNamed(SourceFileName, DestFileName, Overwrite, fail);
    // The 8-bit overload repeats the whole move on the converted names, so the same-file test, the
    // copy and the delete all see the same two strings.
    return WithNarrowNames(SourceFileName, DestFileName, m_codePage, fail,
                           [&](const char *source, const char *destination) {
                               return MoveFile_(source, destination, Overwrite);
                           });
}

std::int32_t Tresk::DeleteFile_(const char *FileName) {
    ClearError();
    const auto fail = FailureRecorder();
    if (FileName == nullptr) return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    return DeleteNamed(FileName, fail);
}

std::int32_t Tresk::DeleteFile_(const char16_t *FileName) {
    ClearError();
    const auto fail = FailureRecorder();
    if (FileName == nullptr) return fail(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (UsesUnicodeCalls()) return DeleteNamed(FileName, fail);
    return NarrowName::With(FileName, m_codePage, fail, [&](const char *name) {
        const std::int32_t result = DeleteFile_(name);
        return result < 0 ? result : 0;
    });
}

// The A doesn't limit these to 8-bit names: each has an overload for both widths and forwards to
// the method with the trailing underscore, which clears the old error and checks the names.
std::int32_t Tresk::CopyFileA(const char *SourceFileName, const char *DestFileName, int Overwrite) {
    return CopyFile_(SourceFileName, DestFileName, Overwrite);
}

std::int32_t Tresk::CopyFileA(const char16_t *SourceFileName, const char16_t *DestFileName,
                              int Overwrite) {
    return CopyFile_(SourceFileName, DestFileName, Overwrite);
}

std::int32_t Tresk::MoveFileA(const char *SourceFileName, const char *DestFileName, int Overwrite) {
    return MoveFile_(SourceFileName, DestFileName, Overwrite);
}

std::int32_t Tresk::MoveFileA(const char16_t *SourceFileName, const char16_t *DestFileName,
                              int Overwrite) {
    return MoveFile_(SourceFileName, DestFileName, Overwrite);
}

std::int32_t Tresk::DeleteFileA(const char *FileName) {
    return DeleteFile_(FileName);
}

std::int32_t Tresk::DeleteFileA(const char16_t *FileName) {
    return DeleteFile_(FileName);
}
