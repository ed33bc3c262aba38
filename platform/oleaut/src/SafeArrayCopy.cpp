// A deep copy of an array: same shape, features and element type, strings duplicated, VARIANTs
// copied deep, interfaces AddRef'd. The copy owns its elements and is not locked.
#include <cstring>

#include <winapi/Owners.h>

#include "ArrayCells.h"
#include "SafeArrayLayout.h"

namespace {

SAFEARRAY *CopyDescriptor(const SAFEARRAY &source) {
    SAFEARRAY *copy = oleaut::AllocateDescriptor(source.cDims);
    if (copy == nullptr) return nullptr;
    copy->fFeatures = source.fFeatures & ~(FADF_AUTO | FADF_STATIC | FADF_EMBEDDED);
    copy->cbElements = source.cbElements;
    std::memcpy(oleaut::Bounds(*copy), oleaut::Bounds(source),
                source.cDims * sizeof(SAFEARRAYBOUND));
    if ((source.fFeatures & FADF_HAVEVARTYPE) != 0) {
        oleaut::StoreVartype(*copy, oleaut::StoredVartype(source));
    }
    return copy;
}

HRESULT CopyData(const SAFEARRAY &source, SAFEARRAY &copy) {
    if (source.pvData == nullptr) return S_OK;
    HRESULT result = SafeArrayAllocData(&copy);
    if (FAILED(result)) return result;
    return oleaut::CopyCells(source, static_cast<const std::byte *>(source.pvData),
                             static_cast<std::byte *>(copy.pvData), oleaut::CellCount(source));
}

}  // namespace

extern "C" {

// A null array copies as a null array.
HRESULT SafeArrayCopy(SAFEARRAY *psa, SAFEARRAY **ppsaOut) {
    if (ppsaOut == nullptr) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (psa == nullptr) return S_OK;
    winapi::OwnedArray copy(CopyDescriptor(*psa));
    if (copy.Get() == nullptr) return E_OUTOFMEMORY;
    HRESULT result = CopyData(*psa, *copy.Get());
    if (FAILED(result)) return result;
    *ppsaOut = copy.Take();
    return S_OK;
}

}  // extern "C"
