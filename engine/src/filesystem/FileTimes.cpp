// The time stamps of the bound file, in local time.
#include "TreskCores.h"

using winapi::FILETIME;
using winapi::FileTimeToLocalFileTime;
using winapi::FileTimeToSystemTime;
using winapi::GetFileTime;
using winapi::GetLastError;

std::int32_t Tresk::GetTimeStamp(SYSTEMTIME *CreationDate, SYSTEMTIME *ModificationDate,
                                 SYSTEMTIME *LastAccessDate) {
    ClearError();
    // Each output is optional, but a call that asks for none is refused with the same invalid
    // handle error as an object without a file.
    const bool anyOutput =
        CreationDate != nullptr || ModificationDate != nullptr || LastAccessDate != nullptr;
    if (!IsBound() || !anyOutput) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE);
    FILETIME creation, lastAccess, lastWrite;
    if (!GetFileTime(m_file, &creation, &lastAccess, &lastWrite)) {
        return MapError(ZVX_FAILURE_STAT, GetLastError());
    }
    // The pairs follow the order of the parameters, while GetFileTime delivers last access before
    // last write; pairing them here keeps the two from being swapped.
    const struct {
        SYSTEMTIME *output;
        const FILETIME *time;
    } conversions[] = {
        {CreationDate, &creation}, {ModificationDate, &lastWrite}, {LastAccessDate, &lastAccess}};
    // Every time asked for is converted; the first conversion that fails is the one reported.
    std::int32_t result = 0;
    for (const auto &conversion : conversions) {
        if (conversion.output == nullptr) continue;
        FILETIME local;
        const bool converted = FileTimeToLocalFileTime(conversion.time, &local) &&
                               FileTimeToSystemTime(&local, conversion.output);
        // If creation and last access both fail, creation's error is returned, and the
        // modification date between them is still filled in. A failure therefore doesn't mean that
        // no output was written.
        if (!converted && result == 0) result = MapError(ZVX_FAILURE_INTERNAL, GetLastError());
    }
    return result;
}
