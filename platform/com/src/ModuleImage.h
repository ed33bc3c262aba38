// Finding the type library image that a module carries in its ".tresk_typelib" section.
#pragma once

#include <cstddef>
#include <cstdint>

namespace com::typelib {

// The section's bytes within the ELF file `data`, or false when it has none or the file is no
// well-formed 64-bit ELF file.
bool FindModuleImage(const std::uint8_t *data, std::size_t size, const std::uint8_t **image,
                     std::size_t *imageSize);

bool IsElf(const std::uint8_t *data, std::size_t size);

}  // namespace com::typelib
