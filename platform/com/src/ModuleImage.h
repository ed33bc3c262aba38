// Finding the type library images that a module carries: the first (resource 1) in its
// ".tresk_typelib" section, resource N in ".tresk_typelibN".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace com::typelib {

// The section of resource `index` (1 or more) within the ELF file `data`, or false when it has
// none or the file is no well-formed 64-bit ELF file.
bool FindModuleImage(const std::uint8_t *data, std::size_t size, unsigned index,
                     const std::uint8_t **image, std::size_t *imageSize);

// The section name of resource `index`, shared with the compiler that writes the sections.
inline std::string ModuleImageSection(unsigned index) {
    const std::string first = ".tresk_typelib";
    return index == 1 ? first : first + std::to_string(index);
}

bool IsElf(const std::uint8_t *data, std::size_t size);

}  // namespace com::typelib
