/*
 * Writes, reads, sizes and generates test files through POSIX descriptors, each opened and closed
 * within one call, except that GrowAsHole works on a descriptor its caller owns. Failures come
 * back as return values, and only GrowAsHole puts the system's reason into words.
 */
#include "FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool WriteWholeFile(const std::string &path, const Bytes &bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the data, so each round goes on from the first byte not yet
        // written.
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    // close stands first so that it runs even after a short write.
    return close(fd) == 0 && done == bytes.size();
}

Bytes ReadWholeFile(const std::string &path) {
    return ReadFileFrom(path, 0);
}

Bytes ReadFileFrom(const std::string &path, std::int64_t offset) {
    Bytes bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        // pread takes its position from offset, which moves on by the bytes received; 0 marks the
        // end of the file.
        const ssize_t got = pread(fd, chunk, sizeof(chunk), offset);
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        offset += got;
    }
    close(fd);
    return bytes;
}

namespace {

// A file of holes that takes less than this room keeps no bytes for them.
constexpr std::int64_t kRoomOfHoles = 1 << 20;

std::string SystemError(const std::string &what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

std::string GrowAsHole(int descriptor, std::int64_t size, const std::string &name) {
    struct stat status {};
    if (ftruncate(descriptor, size) != 0 || fstat(descriptor, &status) != 0) {
        return SystemError("cannot give " + name + " a size of " + std::to_string(size) + " bytes");
    }
    // st_blocks counts units of 512 bytes, whatever the block size of the file system.
    const std::int64_t room = std::int64_t{status.st_blocks} * 512;
    if (room < kRoomOfHoles) return {};
    return "the file system of " + name + " does not keep sparse files (" + std::to_string(size) +
           " bytes of holes take " + std::to_string(room) +
           " bytes): run these tests on one that does";
}

bool MakeSparseFile(const std::string &path, std::int64_t size) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool made = GrowAsHole(fd, size, path).empty();
    return close(fd) == 0 && made;
}

bool FileExists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::int64_t SizeOnDisk(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

// The values start 3, 10, 17 and repeat every 251 bytes. As 251 is odd, data shifted by a power of
// two, such as 256 bytes, does not match.
Bytes PatternBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
    return bytes;
}
