// The registry's file: where it is, how it is opened, and SQLite's results as Windows numbers.
#pragma once

#include <string>

#include <winapi/Types.h>

struct sqlite3;

namespace com::registry {

// $XDG_DATA_HOME/tresk, else ~/.local/share/tresk.
std::string RegistryFolder();

// How the registry file could be opened: for writing, for reading, or for reading on a medium
// that cannot change (read without locks, as no shared-memory file can be made beside it).
enum class Access { ReadWrite, ReadOnly, ReadOnlyMedium };

// Makes the folder (0700) and the file (0600) when missing and opens the database, for writing
// where it may be written. A link in the file's place, and a file or folder that another user
// owns or that group or others can write, are refused with ERROR_ACCESS_DENIED and the reason
// as the thread's error object. Null with `*error` set when it cannot be opened.
sqlite3 *OpenRegistry(const std::string &folder, const std::string &path, Access *access,
                      LONG *error);

// The Windows number for an SQLite result that is not a success; `otherwise` for the rest. A
// database that is only busy or read-only is never called corrupt.
LONG StoreError(int code, LONG otherwise);

}  // namespace com::registry
