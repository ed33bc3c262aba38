// The data files of the benchmarks: made once at start-up in one folder, so that every case runs
// on page-cached files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A size of the full run, divided by 16 when TRESK_BENCH_QUICK is set.
std::int64_t Scaled(std::int64_t bytes);

// The folder of the data files: TRESK_BENCH_DIR, or a fresh folder removed by RemoveDataFolder.
const std::string &DataFolder();
std::string DataPath(const char *name);
void RemoveDataFolder();

// Writes every data file.
bool MakeDataFiles();

// 32-bit values i * 2654435761 + 12345 stored little-endian: the file and its bytes.
const std::string &ElementFile();
const std::vector<unsigned char> &ElementBytes();
unsigned char ElementByteAt(std::int64_t offset);

// 80-character lines ending in CR LF (see DataText.h).
const std::string &LinesFile();
std::int64_t LinesFileLines();

// The same lines over a larger file, for the searches.
const std::string &SearchFile();
std::int64_t SearchFileBytes();

// Length-prefixed texts: 8-bit and UTF-16.
const std::string &PrefixedFile();
const std::string &Utf16PrefixedFile();
std::int64_t PrefixedTexts();

// Writes `bytes` bytes of the element pattern to `path`.
bool WriteElementPattern(const std::string &path, std::int64_t bytes);

// Reads a whole file; empty when it cannot.
std::vector<unsigned char> ReadWholeFile(const std::string &path);

}  // namespace bench
