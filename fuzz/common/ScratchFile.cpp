/*
 * Hands the fuzz process one lazily made folder and file path, which function-local statics keep
 * for later calls. Writing the scratch file asks for its path, that asks for the folder, and the
 * first such request creates it.
 */
#include "ScratchFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

// The folders made in this process, removed with their contents when it exits.
std::vector<std::string> &MadeFolders() {
    static std::vector<std::string> folders;
    return folders;
}

void RemoveMadeFolders() {
    for (const std::string &folder : MadeFolders()) {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, so one folder that cannot be
        // removed does not stop the loop.
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace

std::string MakeScratchFolder(const char *Prefix) {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" +
                          Prefix + "-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated copy.
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    // The empty() call constructs the list before the handler is registered; exit runs in reverse
    // order, so the handler still finds the list alive.
    if (MadeFolders().empty()) std::atexit(RemoveMadeFolders);
    MadeFolders().emplace_back(folder.data());
    return folder.data();
}

const std::string &ScratchFolder() {
    static const std::string folder = MakeScratchFolder("tresk-fuzz");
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
