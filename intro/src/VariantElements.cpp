/*
 * Reads and replaces single elements of a SAFEARRAY by way of copies, so that a change reaches the
 * array only through a successful put.
 */
#include "VariantElements.h"

#include <winapi/Kernel32.h>

namespace intro {

std::int32_t TakeElement(SAFEARRAY *array, LONG index, VARIANT &element) {
    return SafeArrayGetElement(array, &index, &element);
}

std::int32_t UpdateString(SAFEARRAY *strings, LONG index, const char16_t *text) {
    BSTR string = nullptr;
    std::int32_t code = SafeArrayGetElement(strings, &index, &string);
    if (code == 0 && !SysReAllocString(&string, text)) code = ERROR_OUTOFMEMORY;
    if (code == 0) code = SafeArrayPutElement(strings, &index, string);
    // Needed on success too, since the put stores its own copy; a null string is accepted.
    SysFreeString(string);
    return code;
}

std::int32_t UpdateByte(SAFEARRAY *bytes, LONG index, BYTE value) {
    return SafeArrayPutElement(bytes, &index, &value);
}

}  // namespace intro
