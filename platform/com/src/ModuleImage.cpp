#include "ModuleImage.h"

#include <elf.h>

#include <cstring>
#include <string_view>

namespace com::typelib {

namespace {

// Subtracts instead of adding, so that a huge offset and length cannot wrap round: with size 100
// and offset 90, length 10 fits and 11 does not.
bool Within(std::uint64_t offset, std::uint64_t length, std::size_t size) {
    return offset <= size && length <= size - offset;
}

// The section headers, copied out so that no unaligned structure is read in place.
bool SectionHeader(const std::uint8_t *data, std::size_t size, const Elf64_Ehdr &header,
                   std::size_t index, Elf64_Shdr *section) {
    std::uint64_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
    if (!Within(at, sizeof(Elf64_Shdr), size)) return false;
    std::memcpy(section, data + at, sizeof(Elf64_Shdr));
    return true;
}

}  // namespace

bool IsElf(const std::uint8_t *data, std::size_t size) {
    return size >= SELFMAG && std::memcmp(data, ELFMAG, SELFMAG) == 0;
}

bool FindModuleImage(const std::uint8_t *data, std::size_t size, unsigned index,
                     const std::uint8_t **image, std::size_t *imageSize) {
    const std::string wanted = ModuleImageSection(index);
    Elf64_Ehdr header;
    if (!IsElf(data, size) || size < sizeof(header)) return false;
    std::memcpy(&header, data, sizeof(header));
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum ||
        !Within(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(Elf64_Shdr), size))
        return false;
    Elf64_Shdr names;
    if (!SectionHeader(data, size, header, header.e_shstrndx, &names) ||
        !Within(names.sh_offset, names.sh_size, size))
        return false;
    std::string_view nameTable(reinterpret_cast<const char *>(data + names.sh_offset),
                               names.sh_size);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!SectionHeader(data, size, header, i, &section) || section.sh_name >= nameTable.size())
            return false;
        std::string_view name = nameTable.substr(section.sh_name);
        name = name.substr(0, name.find('\0'));
        if (name != wanted) continue;
        if (section.sh_type == SHT_NOBITS || !Within(section.sh_offset, section.sh_size, size))
            return false;
        *image = data + section.sh_offset;
        *imageSize = section.sh_size;
        return true;
    }
    return false;
}

}  // namespace com::typelib
