#include "SparseFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int Create(Backing backing, const std::string &path) {
    if (backing == Backing::Memory) return memfd_create(path.c_str(), MFD_CLOEXEC);
    return open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

}  // namespace

std::unique_ptr<SparseFile> SparseFile::Make(Backing backing, const std::string &path,
                                             std::int64_t size, std::string &why) {
    const int descriptor = Create(backing, path);
    if (descriptor < 0) {
        why = "cannot make " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<SparseFile> file(new SparseFile(backing, path, descriptor));
    why = GrowAsHole(descriptor, size, path);
    if (!why.empty()) return nullptr;
    return file;
}

SparseFile::~SparseFile() {
    close(m_descriptor);
    if (m_backing == Backing::Disk) unlink(m_path.c_str());
}

std::string SparseFile::Path() const {
    if (m_backing == Backing::Disk) return m_path;
    return "/proc/self/fd/" + std::to_string(m_descriptor);
}

bool SparseFile::Write(std::int64_t offset, const Bytes &bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = pwrite(m_descriptor, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + done));
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

Bytes SparseFile::Read(std::int64_t offset, std::size_t count) const {
    Bytes bytes(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(m_descriptor, bytes.data() + done, count - done,
                                  static_cast<off_t>(offset + done));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

std::int64_t SparseFile::Size() const {
    struct stat status {};
    return fstat(m_descriptor, &status) == 0 ? std::int64_t{status.st_size} : -1;
}

bool SparseFile::Resize(std::int64_t size) const {
    return ftruncate(m_descriptor, size) == 0;
}

int SparseFile::Reopen(int flags) const {
    return open(Path().c_str(), flags | O_CLOEXEC);
}
