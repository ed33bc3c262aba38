/*
 * Copies, replaces and releases the elements of a SAFEARRAY according to who owns what they hold.
 * Each entry point first turns the array's feature bits into a kind, then works on raw cells
 * cbElements apart. Strings, VARIANTs and interface pointers own something outside the cell, so
 * copying takes a new string or reference and releasing gives it back; plain bytes are just moved.
 */
#include "ArrayCells.h"

#include <cstring>

#include "Bstr.h"

namespace oleaut {

namespace {

enum class CellKind { Bytes, String, Variant, Interface };

// The bits are tested in a fixed order, so an array carrying several of them is treated as the
// first match; with none of them set its elements own nothing.
CellKind KindOf(const SAFEARRAY &array) {
    if ((array.fFeatures & FADF_BSTR) != 0) return CellKind::String;
    if ((array.fFeatures & FADF_VARIANT) != 0) return CellKind::Variant;
    if ((array.fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) != 0) return CellKind::Interface;
    return CellKind::Bytes;
}

BSTR &StringAt(std::byte *cell) {
    return *reinterpret_cast<BSTR *>(cell);
}
VARIANT *VariantAt(std::byte *cell) {
    return reinterpret_cast<VARIANT *>(cell);
}
IUnknown *&InterfaceAt(std::byte *cell) {
    return *reinterpret_cast<IUnknown **>(cell);
}

void ReleaseCell(CellKind kind, std::byte *cell) {
    switch (kind) {
        case CellKind::String:
            SysFreeString(StringAt(cell));
            // The cell is nulled after the free so that a second release finds nothing to free.
            StringAt(cell) = nullptr;
            break;
        case CellKind::Variant:
            VariantClear(VariantAt(cell));
            break;
        case CellKind::Interface:
            if (InterfaceAt(cell) != nullptr) InterfaceAt(cell)->Release();
            InterfaceAt(cell) = nullptr;
            break;
        case CellKind::Bytes:
            break;
    }
}

// Copies an element into a variable that holds nothing yet: a zeroed cell or a caller's output.
HRESULT CopyCell(CellKind kind, ULONG size, const std::byte *source, std::byte *target) {
    switch (kind) {
        case CellKind::String:
            return DuplicateBstr(*reinterpret_cast<const BSTR *>(source), &StringAt(target));
        case CellKind::Variant:
            // VariantCopy clears its destination first, so a caller's uninitialised variable must
            // be made empty or garbage would be released.
            VariantInit(VariantAt(target));
            return VariantCopy(VariantAt(target), reinterpret_cast<const VARIANT *>(source));
        case CellKind::Interface: {
            IUnknown *object = *reinterpret_cast<IUnknown *const *>(source);
            if (object != nullptr) object->AddRef();
            InterfaceAt(target) = object;
            return S_OK;
        }
        case CellKind::Bytes:
            std::memcpy(target, source, size);
            return S_OK;
    }
    return S_OK;
}

}  // namespace

void ReleaseCells(const SAFEARRAY &array, std::byte *cells, std::size_t count) {
    CellKind kind = KindOf(array);
    // Plain bytes own nothing and are left as they are.
    if (kind == CellKind::Bytes) return;
    for (std::size_t i = 0; i < count; ++i)
        ReleaseCell(kind, cells + i * array.cbElements);
}

HRESULT CopyCells(const SAFEARRAY &array, const std::byte *source, std::byte *target,
                  std::size_t count) {
    CellKind kind = KindOf(array);
    if (kind == CellKind::Bytes) {
        std::memcpy(target, source, count * array.cbElements);
        return S_OK;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t offset = i * array.cbElements;
        HRESULT result = CopyCell(kind, array.cbElements, source + offset, target + offset);
        // Stops at the first failure. Cells after it are still zero, which releases as a null
        // string, an empty VARIANT or a null pointer.
        if (FAILED(result)) return result;
    }
    return S_OK;
}

HRESULT CopyCellOut(const SAFEARRAY &array, const std::byte *cell, void *value) {
    return CopyCell(KindOf(array), array.cbElements, cell, static_cast<std::byte *>(value));
}

HRESULT CopyCellIn(const SAFEARRAY &array, std::byte *cell, void *value) {
    CellKind kind = KindOf(array);
    switch (kind) {
        case CellKind::String: {
            BSTR copy;
            // The copy is made before the old string is released: when allocation fails the
            // element keeps its value, and `value` may be the very string in the cell.
            HRESULT result = DuplicateBstr(static_cast<BSTR>(value), &copy);
            if (FAILED(result)) return result;
            ReleaseCell(kind, cell);
            StringAt(cell) = copy;
            return S_OK;
        }
        case CellKind::Interface: {
            auto *incoming = static_cast<IUnknown *>(value);
            // AddRef comes before the release because both may be the same object, whose last
            // reference the cell may hold.
            if (incoming != nullptr) incoming->AddRef();
            ReleaseCell(kind, cell);
            InterfaceAt(cell) = incoming;
            return S_OK;
        }
        case CellKind::Variant:
            // No separate release is needed, as VariantCopy clears the old contents of the cell
            // itself.
            return VariantCopy(VariantAt(cell), static_cast<const VARIANT *>(value));
        case CellKind::Bytes:
            std::memcpy(cell, value, array.cbElements);
            return S_OK;
    }
    return S_OK;
}

}  // namespace oleaut
