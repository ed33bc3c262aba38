// The methods of the file-system services: files by name, special folders, paths and the bound
// file's time stamps.
#include "Zavrix.h"

namespace {

// File-system requests are checked and converted here, then passed to the engine, and values it
// returns are stored in the caller's variants. Each method keeps a running result in which a
// negative value skips the remaining steps, so the first failure is the one returned. Output
// variants are checked for type or presence before the engine is called, and are written only
// after it succeeds.
constexpr LONG kPathSize = 260;

bool IsAttributeType(VARTYPE type) {
    // The mask drops VT_BYREF, so 0x4003 counts as VT_I4. It drops VT_ARRAY as well, which is why
    // arrays are refused by a test of their own.
    const VARTYPE base = type & 0xFF;
    return (base == VT_EMPTY || base == VT_I4 || base == VT_UI4) && (type & VT_ARRAY) == 0;
}

bool IsDateType(VARTYPE type) {
    const VARTYPE base = type & 0xFF;
    return (base == VT_EMPTY || base == VT_DATE) && (type & VT_ARRAY) == 0;
}

}  // namespace

// Both arguments must be present before either is read, and the call runs only when both names
// were read. The two TextArgument objects live until it returns, so the pointers given to the call
// must not be kept beyond it.
template <typename Call>
LONG Zavrix::WithTwoNames(const VARIANT *Source, const VARIANT *Destination, Call call) {
    StartNamed(false);
    TextArgument source;
    TextArgument destination;
    LONG result = RequirePresent(Source);
    if (result >= 0) result = RequirePresent(Destination);
    if (result >= 0) result = ReadName(Source, source);
    if (result >= 0) result = ReadName(Destination, destination);
    if (result >= 0) result = call(source.Text(), destination.Text());
    return result;
}

// An omitted argument, or one of length 1 for which HoldsZero is false, returns without reading,
// so Into stays as it was constructed and MakePath passes that on as the missing part.
LONG Zavrix::OptionalString(const VARIANT *Arg, TextArgument &Into) {
    if (ArgumentState(Arg) != ARG_PRESENT) return 0;
    // The null target asks for the length alone.
    const LONG length = VariantToString(Arg, nullptr);
    if (length < 0 || (length == 1 && !HoldsZero(Arg))) return length;
    return ReadName(Arg, Into);
}

// The attributes are stored only when the engine found a file and wrote them.
HRESULT Zavrix::CheckFile(VARIANT *FileName, VARIANT *Attributes, LONG *RetCode) {
    Tresk::ClearError();
    const bool wanted = ArgumentState(Attributes) != ARG_OMITTED;
    TextArgument name;
    std::int32_t attributes = 0;
    LONG result = RequirePresent(FileName);
    // An unsuitable variable is refused before the file is looked up, not after.
    if (result >= 0 && wanted && !IsAttributeType(Attributes->vt))
        result = MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (result >= 0) result = ReadName(FileName, name);
    if (result >= 0) result = Tresk::CheckFile(name.Text(), &attributes);
    if (result > 0 && wanted) {
        const LONG stored = LongToVariant(Attributes, static_cast<ULONG>(attributes), VT_I4);
        // A failure to store replaces the engine's positive result; a successful store leaves that
        // result as it is.
        if (stored < 0) result = stored;
    }
    return LongResult(RetCode, result);
}

HRESULT Zavrix::CopyFile(VARIANT *SourceFileName, VARIANT *DestFileName, VARIANT_BOOL Overwrite,
                         LONG *RetCode) {
    return LongResult(RetCode,
                      WithTwoNames(SourceFileName, DestFileName,
                                   [&](const char16_t *source, const char16_t *destination) {
                                       return CopyFile_(source, destination, Overwrite);
                                   }));
}

HRESULT Zavrix::MoveFile(VARIANT *SourceFileName, VARIANT *DestFileName, VARIANT_BOOL Overwrite,
                         LONG *RetCode) {
    return LongResult(RetCode,
                      WithTwoNames(SourceFileName, DestFileName,
                                   [&](const char16_t *source, const char16_t *destination) {
                                       return MoveFile_(source, destination, Overwrite);
                                   }));
}

HRESULT Zavrix::DeleteFile(VARIANT *FileName, LONG *RetCode) {
    return LongResult(RetCode,
                      WithText(
                          FileName, false, [&](const char16_t *name) { return DeleteFile_(name); },
                          &Zavrix::ReadName));
}

HRESULT Zavrix::GetFolder(FolderType Folder, BSTR *FolderName) {
    Tresk::ClearError();
    char16_t folder[kPathSize];
    return StringResult(FolderName, Tresk::GetFolder(Folder, folder, kPathSize), folder);
}

HRESULT Zavrix::MakePath(VARIANT *FolderName, VARIANT *FileName, VARIANT_BOOL Expand, BSTR *Path) {
    Tresk::ClearError();
    TextArgument folder;
    TextArgument file;
    char16_t path[kPathSize];
    LONG result = 0;
    // One of the two parts may be missing, but not both.
    if (ArgumentState(FolderName) != ARG_PRESENT && ArgumentState(FileName) != ARG_PRESENT)
        result = MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (result >= 0) result = OptionalString(FolderName, folder);
    if (result >= 0) result = OptionalString(FileName, file);
    if (result >= 0) result = Tresk::MakePath(folder.Text(), file.Text(), path, kPathSize, Expand);
    return StringResult(Path, result, path);
}

HRESULT Zavrix::SplitPath(VARIANT *Path, VARIANT *FolderName, VARIANT *FileName,
                          VARIANT_BOOL Expand, LONG *RetCode) {
    Tresk::ClearError();
    const bool folderWanted = ArgumentState(FolderName) != ARG_OMITTED;
    const bool fileWanted = ArgumentState(FileName) != ARG_OMITTED;
    TextArgument path;
    char16_t folder[kPathSize];
    char16_t file[kPathSize];
    LONG result = RequirePresent(Path);
    // At least one output must be wanted, otherwise the call would have nothing to deliver.
    if (result >= 0 && !folderWanted && !fileWanted)
        result = MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (result >= 0) result = ReadName(Path, path);
    // A result of 1 is the length that OptionalString treats as empty text; here the path is
    // required, so it is an error.
    if (result == 1) result = MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (result >= 0)
        result = Tresk::SplitPath(path.Text(), folder, kPathSize, file, kPathSize, Expand);
    // The folder is stored first, so a failure on the file name leaves the folder already written.
    if (result >= 0 && folderWanted) result = StringToVariant(FolderName, folder, -1);
    if (result >= 0 && fileWanted) result = StringToVariant(FileName, file, -1);
    return LongResult(RetCode, result);
}

HRESULT Zavrix::GetTimeStamp(VARIANT *CreationDate, VARIANT *ModificationDate,
                             VARIANT *LastAccessDate, LONG *RetCode) {
    Tresk::ClearError();
    // The order of this array must match the order of the engine's three outputs below, since one
    // index serves dates, wanted and times.
    VARIANT *dates[] = {CreationDate, ModificationDate, LastAccessDate};
    bool wanted[3];
    bool anyWanted = false;
    for (int i = 0; i < 3; ++i) {
        wanted[i] = ArgumentState(dates[i]) != ARG_OMITTED;
        anyWanted = anyWanted || wanted[i];
    }
    LONG result = anyWanted ? 0 : MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // All wanted variables are checked before any is written, so a wrong type in the last one
    // leaves the first two untouched.
    for (int i = 0; i < 3 && result >= 0; ++i) {
        if (wanted[i] && !IsDateType(dates[i]->vt))
            result = MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    }
    SYSTEMTIME times[3] = {};
    // The engine fills all three times even when only one is wanted; the loop below picks out the
    // wanted ones.
    if (result >= 0) result = Tresk::GetTimeStamp(&times[0], &times[1], &times[2]);
    for (int i = 0; i < 3 && result >= 0; ++i) {
        if (!wanted[i]) continue;
        DOUBLE date = 0;
        // A VT_DATE counts days from 30 December 1899 with the time as a fraction, so noon on 1
        // January 1900 is 2.5.
        SystemTimeToVariantTime(&times[i], &date);
        std::int32_t size = sizeof(date);
        std::int32_t count = 1;
        // One element of eight bytes is stored. A failure ends the loop, and dates stored before
        // it remain.
        result = SetVar(dates[i], &date, &size, &count, VT_DATE, 0, 0, 0);
    }
    return LongResult(RetCode, result);
}
