/*
 * Allocates the two blocks of a SAFEARRAY and computes sizes and addresses within them. The
 * descriptor pointer handed out lies inside its block, so it must be released through
 * FreeDescriptor and not given to free directly. Sizes build on one another: CellCount multiplies
 * the bounds under a cap, and DataBytes relies on that cap to multiply by the element size without
 * overflow. CellAddress depends on the reversed order of the bounds that BoundOfDimension hides.
 */
#include "SafeArrayLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace oleaut {

namespace {

constexpr std::size_t kHeader = 16;
// One more than the limit, so that a capped count still fails the check in DataBytes, even with
// one-byte elements.
constexpr std::uint64_t kCellLimit = kMaxDataBytes + 1;

std::byte *BlockOf(SAFEARRAY *array) {
    return reinterpret_cast<std::byte *>(array) - kHeader;
}

const std::byte *VartypeSlot(const SAFEARRAY &array) {
    return reinterpret_cast<const std::byte *>(&array) - sizeof(DWORD);
}

}  // namespace

SAFEARRAY *AllocateDescriptor(UINT dimensions) {
    // SAFEARRAY already contains one bound, so three dimensions need two more. `dimensions` must
    // be at least 1, since the unsigned subtraction would wrap at 0.
    std::size_t size = kHeader + sizeof(SAFEARRAY) + (dimensions - 1) * sizeof(SAFEARRAYBOUND);
    auto *block = static_cast<std::byte *>(std::calloc(size, 1));
    if (block == nullptr) return nullptr;
    auto *array = reinterpret_cast<SAFEARRAY *>(block + kHeader);
    array->cDims = static_cast<USHORT>(dimensions);
    return array;
}

void FreeDescriptor(SAFEARRAY *array) {
    std::free(BlockOf(array));
}

void StoreVartype(SAFEARRAY &array, VARTYPE type) {
    DWORD slot = type;
    std::memcpy(BlockOf(&array) + kHeader - sizeof slot, &slot, sizeof slot);
    array.fFeatures |= FADF_HAVEVARTYPE;
}

// Meaningful only when FADF_HAVEVARTYPE is set; callers test the flag first.
VARTYPE StoredVartype(const SAFEARRAY &array) {
    DWORD slot;
    std::memcpy(&slot, VartypeSlot(array), sizeof slot);
    return static_cast<VARTYPE>(slot);
}

SAFEARRAYBOUND *Bounds(SAFEARRAY &array) {
    return array.rgsabound;
}

const SAFEARRAYBOUND *Bounds(const SAFEARRAY &array) {
    return array.rgsabound;
}

const SAFEARRAYBOUND &BoundOfDimension(const SAFEARRAY &array, UINT dimension) {
    // Of three dimensions, dimension 1 is in slot 2 and dimension 3 in slot 0.
    return Bounds(array)[array.cDims - dimension];
}

std::uint64_t CellCount(const SAFEARRAY &array) {
    std::uint64_t cells = 1;
    for (UINT i = 0; i < array.cDims; ++i) {
        // Capping at every step keeps the product within 64 bits: at most 2^31 times a 32-bit
        // count. A dimension of zero elements makes the result 0, even after the cap was reached.
        cells = std::min(cells * Bounds(array)[i].cElements, kCellLimit);
    }
    return cells;
}

bool DataBytes(const SAFEARRAY &array, std::size_t *bytes) {
    std::uint64_t total = CellCount(array) * array.cbElements;
    if (total > kMaxDataBytes) return false;
    *bytes = static_cast<std::size_t>(total);
    return true;
}

void *AllocateCells(std::size_t bytes) {
    return std::calloc(std::max<std::size_t>(bytes, 1), 1);
}

bool OwnsData(const SAFEARRAY &array) {
    return (array.fFeatures & (FADF_AUTO | FADF_STATIC | FADF_EMBEDDED)) == 0;
}

// Dimension 1 varies fastest in memory: with 3 by 4 elements, lower bounds 0 and indices 2 and 1,
// the offset is 2 + 1 * 3 = 5 elements. SafeArrayRedim needs this order, as it changes the last
// dimension without moving other elements.
HRESULT CellAddress(const SAFEARRAY &array, const LONG *indices, std::byte **cell) {
    std::uint64_t offset = 0;
    std::uint64_t stride = 1;
    for (UINT dimension = 1; dimension <= array.cDims; ++dimension) {
        const SAFEARRAYBOUND &bound = BoundOfDimension(array, dimension);
        // Computed in 64 bits because an index minus a negative lower bound can exceed a LONG.
        std::int64_t position = std::int64_t{indices[dimension - 1]} - bound.lLbound;
        if (position < 0 || position >= std::int64_t{bound.cElements}) return DISP_E_BADINDEX;
        offset += static_cast<std::uint64_t>(position) * stride;
        stride *= bound.cElements;
    }
    *cell = static_cast<std::byte *>(array.pvData) + offset * array.cbElements;
    return S_OK;
}

}  // namespace oleaut
