// Resizing the last dimension of an array in place. Its elements come last in memory, so growing
// appends zeroed elements and shrinking releases the dropped ones at the end.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ArrayCells.h"
#include "SafeArrayLayout.h"

namespace {

// Moves the elements to a block of `bytes`; false when it cannot be allocated.
bool ResizeCells(SAFEARRAY &array, std::size_t oldBytes, std::size_t bytes) {
    void *cells = std::realloc(array.pvData, std::max<std::size_t>(bytes, 1));
    if (cells == nullptr) return false;
    if (bytes > oldBytes) {
        std::memset(static_cast<std::byte *>(cells) + oldBytes, 0, bytes - oldBytes);
    }
    array.pvData = cells;
    return true;
}

}  // namespace

extern "C" {

// Fixed-size arrays and arrays whose elements they do not own are refused with E_INVALIDARG.
HRESULT SafeArrayRedim(SAFEARRAY *psa, SAFEARRAYBOUND *psaboundNew) {
    if (psa == nullptr || psaboundNew == nullptr) return E_INVALIDARG;
    if (psa->cDims == 0 || psa->pvData == nullptr) return E_INVALIDARG;
    if ((psa->fFeatures & FADF_FIXEDSIZE) != 0 || !oleaut::OwnsData(*psa)) return E_INVALIDARG;
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;

    SAFEARRAYBOUND &last = oleaut::Bounds(*psa)[0];
    const SAFEARRAYBOUND oldBound = last;
    std::size_t oldBytes = static_cast<std::size_t>(oleaut::CellCount(*psa)) * psa->cbElements;
    last = *psaboundNew;
    std::size_t bytes;
    if (!oleaut::DataBytes(*psa, &bytes)) {
        last = oldBound;
        return E_OUTOFMEMORY;
    }
    if (bytes < oldBytes) {
        auto *dropped = static_cast<std::byte *>(psa->pvData) + bytes;
        oleaut::ReleaseCells(*psa, dropped, (oldBytes - bytes) / psa->cbElements);
    }
    if (!ResizeCells(*psa, oldBytes, bytes)) {
        last = oldBound;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // extern "C"
