// Path normalisation as text, a service of this platform layer with no Windows counterpart: it
// resolves a path without the current folder, so that a relative path stays relative.
#pragma once

#include <winapi/Export.h>
#include <winapi/Types.h>

namespace winapi {

// Resolves ".", ".." and repeated separators of `path` without asking the file system. A
// relative path stays relative: each ".." removes the component before it, and a ".." with none
// before it is kept ("a/../../b" gives "../b"); a path that resolves to nothing gives ".". An
// absolute path stays absolute, with ".." at the root staying at the root. A trailing separator
// stays. Returns the length without terminator when the result fits `bufferLength` units with its
// terminator, else the size needed with the terminator (the buffer is then left as it was), and 0
// with error 87 for a null or empty path or a null buffer with room, or 8 when memory runs out.
WINAPI_EXPORT DWORD NormalizePathTextA(LPCSTR path, DWORD bufferLength, LPSTR buffer);
WINAPI_EXPORT DWORD NormalizePathTextW(LPCWSTR path, DWORD bufferLength, LPWSTR buffer);

}  // namespace winapi
