// Hands a name to a caller's buffer under the convention of the folder queries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include <winapi/Types.h>

namespace winapi {

// Copies the name with its terminator and returns its length when it fits `room` units with the
// terminator; otherwise leaves the buffer alone and returns the size needed with the terminator.
template <typename Char>
DWORD DeliverName(const Char *name, std::size_t length, DWORD room, Char *buffer) {
    if (length >= room) return static_cast<DWORD>(length + 1);
    std::copy(name, name + length, buffer);
    buffer[length] = Char{};
    return static_cast<DWORD>(length);
}

// DeliverName for a UTF-8 name, in bytes. A null buffer with room fails with 87.
DWORD DeliverNarrowName(std::string_view name, DWORD room, char *buffer);
// DeliverName for a UTF-8 name converted to UTF-16, in units. A null buffer with room fails with
// 87; no memory for the conversion fails with 8.
DWORD DeliverWideName(std::string_view name, DWORD room, char16_t *buffer);

}  // namespace winapi
