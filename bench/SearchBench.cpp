// Searches over the search file for texts that never occur in it: FindByte of 8 bytes, forwards
// and in reverse (anchors: memmem over 1 MiB pread blocks, a naive byte loop), and FindTextA
// folded for 12 letters (anchors: a naive tolower loop, case-sensitive memmem).
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <tresk/Tresk.h>

#include "Cases.h"
#include "DataText.h"
#include "Files.h"
#include "Pass.h"

namespace bench {
namespace {

constexpr std::int64_t kBlock = 1 << 20;
constexpr std::int64_t kNotFound = -1;

// "b" never follows "a" in the data, and "x" never follows "k", in either case.
const std::string kAbsentBytes = "abababab";
const std::string kAbsentText = "ABCDEFGHIJKX";

using Finder = std::int64_t (*)(const std::string &pattern);

// Scans the search file in 1 MiB blocks that overlap by the pattern's length less one.
template <typename Scan>
std::int64_t ScanBlocks(const std::string &pattern, Scan scan) {
    const int fd = ::open(SearchFile().c_str(), O_RDONLY);
    if (fd < 0) return kNotFound;
    std::vector<char> block(kBlock);
    const auto overlap = static_cast<std::int64_t>(pattern.size()) - 1;
    std::int64_t found = kNotFound;
    for (std::int64_t offset = 0; offset < SearchFileBytes() && found == kNotFound;
         offset += kBlock - overlap) {
        const ssize_t got = ::pread(fd, block.data(), kBlock, offset);
        if (got <= overlap) break;
        const std::int64_t at = scan(block.data(), got, pattern);
        if (at != kNotFound) found = offset + at;
    }
    ::close(fd);
    return found;
}

std::int64_t MemmemScan(const char *data, std::int64_t length, const std::string &pattern) {
    const void *at = ::memmem(data, length, pattern.data(), pattern.size());
    return at == nullptr ? kNotFound : static_cast<const char *>(at) - data;
}

std::int64_t NaiveScan(const char *data, std::int64_t length, const std::string &pattern) {
    const auto size = static_cast<std::int64_t>(pattern.size());
    for (std::int64_t i = 0; i + size <= length; ++i) {
        std::int64_t j = 0;
        while (j < size && data[i + j] == pattern[j])
            ++j;
        if (j == size) return i;
    }
    return kNotFound;
}

// The pattern is given folded.
std::int64_t NaiveFoldedScan(const char *data, std::int64_t length, const std::string &pattern) {
    const auto size = static_cast<std::int64_t>(pattern.size());
    for (std::int64_t i = 0; i + size <= length; ++i) {
        std::int64_t j = 0;
        while (j < size && std::tolower(static_cast<unsigned char>(data[i + j])) == pattern[j])
            ++j;
        if (j == size) return i;
    }
    return kNotFound;
}

std::string Folded(std::string text) {
    for (char &letter : text)
        letter = static_cast<char>(std::tolower(letter));
    return text;
}

std::int64_t FindMemmem(const std::string &pattern) {
    return ScanBlocks(pattern, MemmemScan);
}
std::int64_t FindNaive(const std::string &pattern) {
    return ScanBlocks(pattern, NaiveScan);
}
std::int64_t FindNaiveFolded(const std::string &pattern) {
    return ScanBlocks(Folded(pattern), NaiveFoldedScan);
}

std::int64_t EngineFind(const std::string &pattern, bool text, bool reverse) {
    Tresk file;
    if (file.Initialize(ZVX_MODE_READ, 16384) < 0 || file.Open(SearchFile().c_str(), 0, 0, 5) < 0)
        return ZVX_FAILURE_OPEN;
    const auto count = static_cast<std::int32_t>(pattern.size());
    const std::int32_t found =
        text ? file.FindTextA(pattern.c_str(), count, 0, -1, ZVX_FIND_TEXT_STRING)
             : file.FindByte(reinterpret_cast<const unsigned char *>(pattern.data()), count, 0, -1,
                             reverse ? ZVX_FIND_REVERSE : 0);
    file.Close();
    return found == ZVX_FAILURE_NOTFOUND ? kNotFound : found;
}

std::int64_t EngineForward(const std::string &pattern) {
    return EngineFind(pattern, false, false);
}
std::int64_t EngineReverse(const std::string &pattern) {
    return EngineFind(pattern, false, true);
}
std::int64_t EngineFolded(const std::string &pattern) {
    return EngineFind(pattern, true, false);
}

// The last match of a pattern that occurs near the end, found by a plain backwards loop.
std::int64_t LastInFile(const std::string &pattern) {
    const std::vector<unsigned char> whole = ReadWholeFile(SearchFile());
    for (auto i = static_cast<std::int64_t>(whole.size() - pattern.size()); i >= 0; --i)
        if (std::memcmp(whole.data() + i, pattern.data(), pattern.size()) == 0) return i;
    return kNotFound;
}

enum class Mode { Exact, Folded, Reverse };

std::string Upper(std::string text) {
    for (char &letter : text)
        letter = static_cast<char>(std::toupper(letter));
    return text;
}

// A pattern that does occur: letters from the middle of a line near the end, in upper case for
// the folded search.
std::string PresentPattern(std::size_t length, Mode mode) {
    const std::int64_t line = SearchFileBytes() / kLineBytes - 3;
    const std::string text = LineText(line).substr(30, length);
    return mode == Mode::Folded ? Upper(text) : text;
}

std::int64_t ExpectedMatch(const std::string &present, Mode mode) {
    if (mode == Mode::Reverse) return LastInFile(present);
    return mode == Mode::Folded ? FindNaiveFolded(present) : FindMemmem(present);
}

// The finder must miss the absent pattern and find the present one where a plain loop does.
bool FindsRightly(Finder find, const std::string &absent, Mode mode) {
    if (find(absent) != kNotFound) return false;
    const std::string present = PresentPattern(absent.size(), mode);
    const std::int64_t expected = ExpectedMatch(present, mode);
    return expected != kNotFound && find(present) == expected;
}

void Search(benchmark::State &state, Finder find, const std::string *absent, Mode mode) {
    if (!FindsRightly(find, *absent, mode)) {
        state.SkipWithError("wrong search result");
        return;
    }
    for (auto _ : state) {
        if (find(*absent) != kNotFound) state.SkipWithError("search failed");
    }
    state.SetBytesProcessed(state.iterations() * SearchFileBytes());
}

void Add(const char *name, Finder find, const std::string &absent, Mode mode) {
    AsPass(benchmark::RegisterBenchmark(name, Search, find, &absent, mode));
}

}  // namespace

void RegisterSearchCases() {
    Add("FindByte/engine", EngineForward, kAbsentBytes, Mode::Exact);
    Add("FindByte/engine-reverse", EngineReverse, kAbsentBytes, Mode::Reverse);
    Add("FindByte/memmem", FindMemmem, kAbsentBytes, Mode::Exact);
    Add("FindByte/naive", FindNaive, kAbsentBytes, Mode::Exact);
    Add("FindTextFolded/engine", EngineFolded, kAbsentText, Mode::Folded);
    Add("FindTextFolded/naive-tolower", FindNaiveFolded, kAbsentText, Mode::Folded);
    Add("FindTextFolded/memmem", FindMemmem, kAbsentText, Mode::Exact);
}

}  // namespace bench
