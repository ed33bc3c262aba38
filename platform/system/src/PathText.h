// Paths handled as text, without asking the file system.
#pragma once

#include <cstddef>

namespace winapi {

// Resolves ".", ".." and repeated separators of a path in place and returns its new length;
// `path` has room for `length + 1` units. An absolute path stays absolute and ".." at its root
// stays at the root. A relative path stays relative: a ".." with nothing before it to remove is
// kept, and a path that resolves to nothing becomes ".". A trailing separator stays. Defined for
// char and char16_t units.
template <typename Char>
std::size_t NormalizePath(Char *path, std::size_t length);

}  // namespace winapi
