/*
 * Allocates and releases with malloc and free, so the two functions must stay paired.
 */
#include "LocalMemory.h"

#include <cstdlib>

#include <winapi/Kernel32.h>

namespace winapi {

HLOCAL LocalAllocBytes(std::size_t size) {
    return std::malloc(size);
}

// The null result reports success; a null `memory` is harmless to free.
HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}

}  // namespace winapi
