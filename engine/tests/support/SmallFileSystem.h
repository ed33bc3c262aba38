// A small file system of its own for a test: a tmpfs of a given size mounted on a fresh folder,
// unmounted with the object. Mounting needs root (CI runs the suite as root); where it cannot be
// had, Mounted() is false and Reason() says why, for the test to skip with.
#pragma once

#include <cstddef>
#include <string>

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string &Reason() const { return m_reason; }
    std::string PathOf(const std::string &name) const { return m_folder + "/" + name; }

    // Writes a file of that name until the file system has no room left; false when it ends
    // for another reason.
    bool FillUp(const std::string &name) const;

private:
    std::string m_folder;
    std::string m_reason;
    bool m_mounted = false;
};
