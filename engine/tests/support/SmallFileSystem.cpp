#include "support/SmallFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tresk-fs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        m_reason = std::string("no folder to mount on: ") + std::strerror(errno);
        return;
    }
    m_folder = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("tresk-test", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_reason = std::string("cannot mount a small tmpfs (needs root): ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
    if (!m_folder.empty()) rmdir(m_folder.c_str());
}

bool SmallFileSystem::FillUp(const std::string &name) const {
    const int fd = open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 'f');
    ssize_t written;
    do {
        written = write(fd, block.data(), block.size());
    } while (written > 0);
    const bool full = written < 0 && errno == ENOSPC;
    close(fd);
    return full;
}
