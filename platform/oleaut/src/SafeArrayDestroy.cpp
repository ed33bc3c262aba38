// Releasing arrays. Destroying nothing (a null array) succeeds; a locked array is refused.
// Elements that the array does not own (FADF_AUTO, FADF_STATIC, FADF_EMBEDDED) are released and
// zeroed but their memory stays; the descriptor is always freed.
#include <cstdlib>
#include <cstring>

#include "ArrayCells.h"
#include "SafeArrayLayout.h"

extern "C" {

HRESULT SafeArrayDestroyData(SAFEARRAY *psa) {
    if (psa == nullptr) return S_OK;
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    if (psa->pvData == nullptr) return S_OK;
    auto *cells = static_cast<std::byte *>(psa->pvData);
    oleaut::ReleaseCells(*psa, cells, oleaut::CellCount(*psa));
    if (oleaut::OwnsData(*psa)) {
        std::free(psa->pvData);
        psa->pvData = nullptr;
    } else {
        std::memset(cells, 0, oleaut::CellCount(*psa) * psa->cbElements);
    }
    return S_OK;
}

HRESULT SafeArrayDestroyDescriptor(SAFEARRAY *psa) {
    if (psa == nullptr) return S_OK;
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    oleaut::FreeDescriptor(psa);
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY *psa) {
    HRESULT result = SafeArrayDestroyData(psa);
    if (FAILED(result)) return result;
    return SafeArrayDestroyDescriptor(psa);
}

}  // extern "C"
