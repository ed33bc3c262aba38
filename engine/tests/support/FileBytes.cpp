#include "FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteWholeFile(const std::string &path, const Bytes &bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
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
        const ssize_t got = pread(fd, chunk, sizeof(chunk), offset);
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        offset += got;
    }
    close(fd);
    return bytes;
}

bool MakeSparseFile(const std::string &path, std::int64_t size) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info;
    const bool made = ftruncate(fd, size) == 0 && fstat(fd, &info) == 0;
    close(fd);
    return made && std::int64_t{info.st_blocks} * 512 < size / 2;
}

bool FileExists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::int64_t SizeOnDisk(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

Bytes PatternBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
    return bytes;
}
