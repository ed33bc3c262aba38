/*
 * Checks the caller's buffer and passes a UTF-8 name to DeliverName. A null buffer with no room is
 * a size query.
 */
#include "FolderText.h"

#include <winapi/Errors.h>

#include "LastError.h"
#include "Utf8Text.h"

namespace winapi {

DWORD DeliverNarrowName(std::string_view name, DWORD room, char *buffer) {
    if (buffer == nullptr && room != 0) return FailWith(ERROR_INVALID_PARAMETER);
    return DeliverName(name.data(), name.size(), room, buffer);
}

DWORD DeliverWideName(std::string_view name, DWORD room, char16_t *buffer) {
    if (buffer == nullptr && room != 0) return FailWith(ERROR_INVALID_PARAMETER);
    const WideText wide = WideFromUtf8(name);
    // The length in units is known only after the conversion, so even a size query can fail here.
    if (!wide.units) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
    return DeliverName(wide.units.get(), wide.length, room, buffer);
}

}  // namespace winapi
