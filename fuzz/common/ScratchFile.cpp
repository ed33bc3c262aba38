#include "ScratchFile.h"

#include <cstdlib>
#include <fstream>

const std::string &ScratchFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/tresk-fuzz-XXXXXX";
        const char *made = mkdtemp(name);
        if (made == nullptr) std::abort();
        return std::string(made);
    }();
    return folder;
}

const std::string &ScratchPath() {
    static const std::string path = ScratchFolder() + "/input.bin";
    return path;
}

bool WriteFileBytes(const std::string &path, const std::uint8_t *data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool WriteScratch(const std::uint8_t *data, std::size_t size) {
    return WriteFileBytes(ScratchPath(), data, size);
}
