// Access to the elements of the data set's variant, each taken out of its array as a copy and put
// back after a change. Each returns 0 or the code that explains its failure: the HRESULT of a
// failed array call, or ERROR_OUTOFMEMORY for a string that cannot be allocated.
#pragma once

#include <cstdint>

#include <winapi/OleAuto.h>

namespace intro {

// A copy of element `index` of `array` into `element`, which must be empty or cleared.
std::int32_t TakeElement(SAFEARRAY *array, LONG index, VARIANT &element);

// Takes element `index` out of `array`, lets `change` alter the copy (returning 0 or a failure
// code) and puts the copy back.
template <typename Change>
std::int32_t UpdateElement(SAFEARRAY *array, LONG index, Change &&change) {
    VARIANT element;
    VariantInit(&element);
    std::int32_t code = TakeElement(array, index, element);
    if (code == 0) code = change(element);
    if (code == 0) code = SafeArrayPutElement(array, &index, &element);
    VariantClear(&element);
    return code;
}

// Replaces string `index` of a VT_BSTR array by `text`.
std::int32_t UpdateString(SAFEARRAY *strings, LONG index, const char16_t *text);

// Replaces byte `index` of a VT_UI1 array by `value`.
std::int32_t UpdateByte(SAFEARRAY *bytes, LONG index, BYTE value);

}  // namespace intro
