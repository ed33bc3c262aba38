// Where a SAFEARRAY keeps its parts. The descriptor is one malloc block: 16 bytes whose last 4
// hold the element type (FADF_HAVEVARTYPE), then the SAFEARRAY with one bound per dimension.
// The elements are a second block. Arrays hold at most 2^31 - 1 bytes of elements.
#pragma once

#include <cstddef>
#include <cstdint>

#include <winapi/OleAuto.h>

namespace oleaut {

constexpr std::uint64_t kMaxDataBytes = 0x7FFFFFFF;

// A new zeroed descriptor with `dimensions` bounds; null when it cannot be allocated.
SAFEARRAY *AllocateDescriptor(UINT dimensions);
void FreeDescriptor(SAFEARRAY *array);
void StoreVartype(SAFEARRAY &array, VARTYPE type);
VARTYPE StoredVartype(const SAFEARRAY &array);

// The bounds as stored: the last dimension first.
SAFEARRAYBOUND *Bounds(SAFEARRAY &array);
const SAFEARRAYBOUND *Bounds(const SAFEARRAY &array);
// The bound of dimension 1..cDims, as the bound functions number them.
const SAFEARRAYBOUND &BoundOfDimension(const SAFEARRAY &array, UINT dimension);

// The number of elements of all dimensions, capped just above the size limit.
std::uint64_t CellCount(const SAFEARRAY &array);
// The bytes of all elements; false when they exceed the limit.
bool DataBytes(const SAFEARRAY &array, std::size_t *bytes);
// Zeroed memory for the elements (at least one byte, so that an empty array has data too).
void *AllocateCells(std::size_t bytes);
// Whether the elements belong to the array (not FADF_AUTO, FADF_STATIC or FADF_EMBEDDED).
bool OwnsData(const SAFEARRAY &array);

// The element at the indices, rgIndices[0] being the index of dimension 1; DISP_E_BADINDEX
// when an index is out of its bounds.
HRESULT CellAddress(const SAFEARRAY &array, const LONG *indices, std::byte **cell);

}  // namespace oleaut
