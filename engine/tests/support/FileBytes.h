// Whole-file helpers on plain POSIX calls, to set up and check file contents byte for byte
// without going through the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Creates or replaces the file with exactly these bytes; false on any failure.
bool WriteWholeFile(const std::string &path, const Bytes &bytes);
// The file's bytes; an empty vector when it cannot be read.
Bytes ReadWholeFile(const std::string &path);
// The file's bytes from `offset` to its end; an empty vector when they cannot be read.
Bytes ReadFileFrom(const std::string &path, std::int64_t offset);
// Gives the open file `size` bytes of hole: empty, or why not (the system refused the size, or
// the file system takes disk space for the hole: it keeps no sparse files). `name` names the file
// in the reason.
std::string GrowAsHole(int descriptor, std::int64_t size, const std::string &name);
// Creates or replaces the file as `size` bytes of hole; false when GrowAsHole would say why not.
bool MakeSparseFile(const std::string &path, std::int64_t size);
// Whether a file or folder of this name exists.
bool FileExists(const std::string &path);
// The file's size as the system reports it, -1 when it cannot be had.
std::int64_t SizeOnDisk(const std::string &path);
// `count` bytes that differ from their neighbours: byte i is (i * 7 + 3) mod 251.
Bytes PatternBytes(std::size_t count);
