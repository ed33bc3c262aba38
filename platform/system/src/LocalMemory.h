// Memory that callers release with LocalFree.
#pragma once

#include <cstddef>

#include <winapi/Types.h>

namespace winapi {

// Null when memory runs out.
HLOCAL LocalAllocBytes(std::size_t size);

}  // namespace winapi
