// The guard of the runtime's C functions: no exception leaves one. Memory running out becomes
// E_OUTOFMEMORY, anything else E_UNEXPECTED.
#pragma once

#include <new>

#include <winapi/HResult.h>

namespace com {

template <typename Work>
HRESULT Guarded(Work work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace com
