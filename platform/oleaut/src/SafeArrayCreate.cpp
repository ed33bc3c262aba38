// Making arrays: descriptors, element memory, and both together.
#include "SafeArrayLayout.h"
#include "VarTypes.h"

namespace {

// The descriptor keeps its count in a USHORT, so a larger one would be cut off when stored.
constexpr UINT kMaxDimensions = 0xFFFF;

bool IsValidDimensionCount(UINT dimensions) {
    return dimensions >= 1 && dimensions <= kMaxDimensions;
}

}  // namespace

extern "C" {

HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY **ppsaOut) {
    if (ppsaOut == nullptr || !IsValidDimensionCount(cDims)) return E_INVALIDARG;
    *ppsaOut = oleaut::AllocateDescriptor(cDims);
    return *ppsaOut != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY **ppsaOut) {
    // A type without an element size is refused before anything is allocated, and `*ppsaOut` is
    // then left alone.
    ULONG elementSize = oleaut::ValueSize(vt);
    if (elementSize == 0) return E_INVALIDARG;
    HRESULT result = SafeArrayAllocDescriptor(cDims, ppsaOut);
    if (FAILED(result)) return result;
    SAFEARRAY &array = **ppsaOut;
    array.cbElements = elementSize;
    // This assignment replaces all the flags, so it must precede StoreVartype, which adds
    // FADF_HAVEVARTYPE to them.
    array.fFeatures = oleaut::ElementFeatures(vt);
    oleaut::StoreVartype(array, vt);
    return S_OK;
}

// The size comes from the descriptor, so `cbElements` and every bound must be set before this
// call. Exceeding the size limit is reported as E_OUTOFMEMORY, like a failed allocation.
HRESULT SafeArrayAllocData(SAFEARRAY *psa) {
    if (psa == nullptr || psa->cDims == 0 || psa->cbElements == 0) return E_INVALIDARG;
    std::size_t bytes;
    if (!oleaut::DataBytes(*psa, &bytes)) return E_OUTOFMEMORY;
    psa->pvData = oleaut::AllocateCells(bytes);
    return psa->pvData != nullptr ? S_OK : E_OUTOFMEMORY;
}

SAFEARRAY *SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND *rgsabound) {
    if (rgsabound == nullptr) return nullptr;
    SAFEARRAY *array;
    if (FAILED(SafeArrayAllocDescriptorEx(vt, cDims, &array))) return nullptr;
    // The caller lists dimension 1 first but the descriptor stores the last one first: with two
    // dimensions, rgsabound[0] goes to slot 1 and rgsabound[1] to slot 0.
    for (UINT i = 0; i < cDims; ++i)
        oleaut::Bounds(*array)[cDims - 1 - i] = rgsabound[i];
    // No elements exist yet at this point, so freeing the descriptor is all the cleanup needed.
    if (FAILED(SafeArrayAllocData(array))) {
        oleaut::FreeDescriptor(array);
        return nullptr;
    }
    return array;
}

SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    SAFEARRAYBOUND bound{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

}  // extern "C"
