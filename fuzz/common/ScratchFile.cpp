#include "ScratchFile.h"

#include <cstdlib>
#include <fstream>

const std::string &ScratchPath() {
    static const std::string path = [] {
        char folder[] = "/tmp/tresk-fuzz-XXXXXX";
        const char *made = mkdtemp(folder);
        if (made == nullptr) std::abort();
        return std::string(made) + "/input.bin";
    }();
    return path;
}

bool WriteScratch(const std::uint8_t *data, std::size_t size) {
    std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}
