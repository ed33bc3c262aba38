// One element in or out, as a copy. The array is locked meanwhile, so that it cannot be
// destroyed by a Release that the copy calls.
#include "ArrayCells.h"
#include "SafeArrayLayout.h"

namespace {

using CellCopy = HRESULT (*)(const SAFEARRAY &, std::byte *, void *);

HRESULT WithCell(SAFEARRAY *psa, LONG *rgIndices, void *pv, CellCopy copy) {
    if (psa == nullptr || rgIndices == nullptr) return E_INVALIDARG;
    std::byte *cell;
    HRESULT result = oleaut::CellAddress(*psa, rgIndices, &cell);
    if (FAILED(result)) return result;
    SafeArrayLock(psa);
    result = copy(*psa, cell, pv);
    SafeArrayUnlock(psa);
    return result;
}

HRESULT CopyOut(const SAFEARRAY &array, std::byte *cell, void *value) {
    return oleaut::CopyCellOut(array, cell, value);
}

}  // namespace

extern "C" {

// `pv` receives the copy and is taken to hold nothing yet: a BSTR, a VARIANT, an interface
// pointer (AddRef'd) or the element's bytes.
HRESULT SafeArrayGetElement(SAFEARRAY *psa, LONG *rgIndices, void *pv) {
    if (pv == nullptr) return E_INVALIDARG;
    return WithCell(psa, rgIndices, pv, CopyOut);
}

// `pv` is the BSTR or interface pointer itself, or the address of a VARIANT or of the bytes.
HRESULT SafeArrayPutElement(SAFEARRAY *psa, LONG *rgIndices, void *pv) {
    return WithCell(psa, rgIndices, pv, oleaut::CopyCellIn);
}

}  // extern "C"
