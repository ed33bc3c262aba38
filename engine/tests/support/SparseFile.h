// Sparse files of several GiB for the tests of large files: on disk in a folder, or in memory (a
// memfd). The test keeps a descriptor of its own to the file and uses it only for positioned
// reads and writes, so that it never moves a file offset that an object relies on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "FileBytes.h"

enum class Backing { Disk, Memory };

class SparseFile {
public:
    // A file of `size` bytes that holds no data yet: at `path` on disk, or an anonymous file in
    // memory (the path then only names it). Empty, with the reason in `why`, when the system
    // cannot make it or the file takes room for its bytes.
    static std::unique_ptr<SparseFile> Make(Backing backing, const std::string &path,
                                            std::int64_t size, std::string &why);
    ~SparseFile();
    SparseFile(const SparseFile &) = delete;
    SparseFile &operator=(const SparseFile &) = delete;

    Backing Kind() const { return m_backing; }
    // The file's path on disk; for a file in memory, a path of this process that reopens it.
    std::string Path() const;
    // Writes the bytes at `offset`; false unless all were written.
    bool Write(std::int64_t offset, const Bytes &bytes) const;
    // The `count` bytes at `offset`, fewer at the end of the file.
    Bytes Read(std::int64_t offset, std::size_t count) const;
    // The size as the system reports it, -1 when it cannot be had.
    std::int64_t Size() const;
    // Whether the system lets the file take this size (it then has it).
    bool Resize(std::int64_t size) const;
    // A new descriptor of the file with an offset of its own at 0, opened with these flags; -1
    // on failure. The caller owns it.
    int Reopen(int flags) const;

private:
    SparseFile(Backing backing, std::string path, int descriptor)
        : m_backing(backing), m_path(std::move(path)), m_descriptor(descriptor) {}

    Backing m_backing;
    std::string m_path;
    int m_descriptor;
};
