// The guard of the runtime's C functions: no exception leaves one. Memory running out becomes
// `outOfMemory`, anything else `unexpected`: E_OUTOFMEMORY and E_UNEXPECTED for the functions
// with an HRESULT, the registry's numbers for the registry's own.
#pragma once

#include <cstdint>
#include <new>

#include <winapi/HResult.h>

namespace com {

template <typename Work>
std::int32_t Guarded(Work work, std::int32_t outOfMemory = E_OUTOFMEMORY,
                     std::int32_t unexpected = E_UNEXPECTED) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc &) {
        return outOfMemory;
    } catch (...) {
        return unexpected;
    }
}

}  // namespace com
