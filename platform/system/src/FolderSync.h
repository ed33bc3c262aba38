// Writing a folder's entries to the disk, so that a name made or removed in it survives a crash.
#pragma once

#include <winapi/Types.h>

namespace winapi {

// Syncs the open folder `fd`. A file system that cannot sync a folder (EINVAL) keeps its entries
// as it keeps them. ERROR_SUCCESS or the Windows number of the failure.
DWORD SyncFolder(int fd);

// Syncs the folder that holds `path` (the current folder for a bare name).
DWORD SyncFolderOf(const char *path);

}  // namespace winapi
