// Array elements by kind, as the array's features tell: FADF_BSTR strings, FADF_VARIANT
// VARIANTs, FADF_UNKNOWN and FADF_DISPATCH interface pointers, and plain bytes otherwise.
#pragma once

#include <cstddef>

#include <winapi/OleAuto.h>

namespace oleaut {

// Releases `count` elements from `cells` on (strings freed, VARIANTs cleared, interfaces
// released), leaving them zero.
void ReleaseCells(const SAFEARRAY &array, std::byte *cells, std::size_t count);

// Copies `count` elements into zeroed cells: strings duplicated, VARIANTs copied deep, interfaces
// AddRef'd. On failure the elements copied so far stay in `target`.
HRESULT CopyCells(const SAFEARRAY &array, const std::byte *source, std::byte *target,
                  std::size_t count);

// Copies one element into the caller's variable, which is taken to hold nothing yet: a BSTR, a
// VARIANT, an interface pointer (AddRef'd) or the element's bytes.
HRESULT CopyCellOut(const SAFEARRAY &array, const std::byte *cell, void *value);

// Replaces one element by a copy of the caller's value: a BSTR or an interface pointer passed
// as itself, a VARIANT or plain bytes passed by address.
HRESULT CopyCellIn(const SAFEARRAY &array, std::byte *cell, void *value);

}  // namespace oleaut
