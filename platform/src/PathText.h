// Paths handled as text, without asking the file system.
#pragma once

#include <cstddef>

namespace winapi {

// Resolves ".", ".." and repeated separators of an absolute path in place and returns its new
// length; `path` has room for `length + 1` characters. ".." at the root stays at the root; a
// trailing separator stays.
std::size_t NormalizeAbsolutePath(char *path, std::size_t length);

}  // namespace winapi
