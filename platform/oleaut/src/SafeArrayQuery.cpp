// Reading an array's shape, and locking it while its elements are used.
#include "SafeArrayLayout.h"

namespace {

// Shared by both bound functions. `bound` is only tested for null, never written, so the callers'
// outputs stay untouched on failure.
HRESULT CheckDimension(SAFEARRAY *psa, UINT nDim, LONG *bound) {
    if (psa == nullptr || bound == nullptr) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    return S_OK;
}

}  // namespace

extern "C" {

UINT SafeArrayGetDim(SAFEARRAY *psa) {
    return psa != nullptr ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY *psa) {
    return psa != nullptr ? psa->cbElements : 0;
}

HRESULT SafeArrayGetLBound(SAFEARRAY *psa, UINT nDim, LONG *plLbound) {
    HRESULT result = CheckDimension(psa, nDim, plLbound);
    if (SUCCEEDED(result)) *plLbound = oleaut::BoundOfDimension(*psa, nDim).lLbound;
    return result;
}

HRESULT SafeArrayGetUBound(SAFEARRAY *psa, UINT nDim, LONG *plUbound) {
    HRESULT result = CheckDimension(psa, nDim, plUbound);
    if (FAILED(result)) return result;
    // The sum is made in 64 bits because the count is unsigned and may exceed a LONG. Lower bound
    // 1 with 5 elements gives 5; an empty dimension gives one less than its lower bound, so 0
    // becomes -1.
    const SAFEARRAYBOUND &bound = oleaut::BoundOfDimension(*psa, nDim);
    *plUbound = static_cast<LONG>(std::int64_t{bound.lLbound} + bound.cElements - 1);
    return S_OK;
}

// Arrays made here always know their element type; others without FADF_HAVEVARTYPE do not.
HRESULT SafeArrayGetVartype(SAFEARRAY *psa, VARTYPE *pvt) {
    if (psa == nullptr || pvt == nullptr) return E_INVALIDARG;
    // Without the flag, the bytes before the descriptor need not hold a type, so they are not
    // read.
    if ((psa->fFeatures & FADF_HAVEVARTYPE) == 0) return E_INVALIDARG;
    *pvt = oleaut::StoredVartype(*psa);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY *psa) {
    if (psa == nullptr) return E_INVALIDARG;
    // Locks nest: each needs its own unlock, and while the count is above zero destroying or
    // resizing the array gives DISP_E_ARRAYISLOCKED.
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY *psa) {
    if (psa == nullptr) return E_INVALIDARG;
    // Decrementing an unsigned zero would wrap to a huge count and leave the array locked.
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// The lock keeps SafeArrayRedim and SafeArrayDestroy from moving or freeing the elements while the
// caller holds the pointer, so each success needs a SafeArrayUnaccessData. A null `ppvData` is
// refused before locking.
HRESULT SafeArrayAccessData(SAFEARRAY *psa, void **ppvData) {
    if (ppvData == nullptr) return E_INVALIDARG;
    HRESULT result = SafeArrayLock(psa);
    if (SUCCEEDED(result)) *ppvData = psa->pvData;
    return result;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY *psa) {
    return SafeArrayUnlock(psa);
}

}  // extern "C"
