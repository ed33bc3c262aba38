// Inserting and removing 10 bytes at the start of a large file, against a plain copy of the same
// file (copy_file_range, and read/write in 1 MiB chunks).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <tresk/Tresk.h>

#include "Cases.h"
#include "Files.h"
#include "Pass.h"

namespace bench {
namespace {

constexpr std::int64_t kMiB = 1 << 20;
constexpr std::int32_t kGap = 10;
// Only this much is compared at each end of the file, so the file must be at least this long; even
// a quick run has 32 MiB.
constexpr std::int64_t kSample = 64 * 1024;

std::int64_t SourceBytes() {
    return Scaled(512 * kMiB);
}

std::int64_t FileSize(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_size : -1;
}

// `length` bytes at `offset` of the file are the element pattern from `patternOffset` on.
bool HoldsPattern(int fd, std::int64_t offset, std::int64_t patternOffset, std::int64_t length) {
    std::vector<unsigned char> bytes(length);
    // pread leaves the descriptor's position alone, and a read that comes up short counts as a
    // mismatch.
    if (::pread(fd, bytes.data(), length, offset) != length) return false;
    for (std::int64_t i = 0; i < length; ++i)
        if (bytes[i] != ElementByteAt(patternOffset + i)) return false;
    return true;
}

// The file is the pattern shifted by `shift` bytes: its head (after any gap) and its tail.
bool IsShiftedPattern(const std::string &path, std::int64_t shift) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const std::int64_t size = FileSize(fd);
    // Pattern byte p is expected at p + shift. For a shift of 10 the check starts at offset 10
    // with pattern byte 0, and the gap's own contents are not examined; for -10 it starts at
    // offset 0 with pattern byte 10.
    const std::int64_t head = shift > 0 ? shift : 0;
    // The size is tested first, so the -1 of a failed FileSize stops the chain before it can lead
    // to a negative offset.
    const bool right = size == SourceBytes() + shift &&
                       HoldsPattern(fd, head, head - shift, kSample) &&
                       HoldsPattern(fd, size - kSample, size - kSample - shift, kSample);
    ::close(fd);
    return right;
}

// The steps add up: nothing restores the file between iterations, so after n steps it is 10n bytes
// longer or shorter than at the start. That is why the contents are checked after the first step
// only, against a single gap.
void Restructure(benchmark::State &state, bool expand) {
    const std::string path = DataPath("restructure.bin");
    Tresk file;
    if (!WriteElementPattern(path, SourceBytes()) || file.Initialize(ZVX_MODE_RDWR, 16384) < 0 ||
        file.Open(path.c_str(), 0, 0, 5) < 0) {
        state.SkipWithError("cannot make the file");
        std::remove(path.c_str());
        return;
    }
    const auto step = [&] { return expand ? file.Expand(0, kGap) : file.Shrink(0, kGap); };
    // The check reads through a descriptor of its own, so the engine is flushed before it.
    if (step() < 0 || file.Flush() < 0 || !IsShiftedPattern(path, expand ? kGap : -kGap)) {
        state.SkipWithError("wrong bytes after the first step");
    } else {
        for (auto _ : state) {
            if (step() < 0) state.SkipWithError("step failed");
        }
    }
    file.Close();
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * SourceBytes());
}

bool CopyRange(int from, int to) {
    std::int64_t left = FileSize(from);
    while (left > 0) {
        // With null offsets the call uses and advances the positions of both descriptors, so each
        // round continues where the last one stopped. It may copy less than asked, hence the loop;
        // 0 while bytes are still due means the source ended early.
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, left, 0);
        if (copied <= 0) return false;
        left -= copied;
    }
    return true;
}

bool CopyChunks(int from, int to) {
    std::vector<unsigned char> chunk(kMiB);
    ssize_t got;
    while ((got = ::read(from, chunk.data(), kMiB)) > 0)
        if (::write(to, chunk.data(), got) != got) return false;
    // The loop ends on 0 at the end of the file and on -1 for an error; only the first is a
    // success. A short write has already returned false.
    return got == 0;
}

// Opens and truncates the target anew, so each pass writes the whole file and its time includes
// opening and closing.
bool CopyPass(const std::string &source, const std::string &target, bool (*copy)(int, int)) {
    const int from = ::open(source.c_str(), O_RDONLY);
    const int to = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool copied = from >= 0 && to >= 0 && copy(from, to);
    if (from >= 0) ::close(from);
    // `copied` stands last so that the target is closed even when the copy failed.
    return to >= 0 && ::close(to) == 0 && copied;
}

void PlainCopy(benchmark::State &state, bool (*copy)(int, int)) {
    const std::string source = DataPath("copy-source.bin");
    const std::string target = DataPath("copy-target.bin");
    // The first copy is untimed and checked with a shift of 0, which demands equal size and the
    // pattern unmoved at both ends.
    if (!WriteElementPattern(source, SourceBytes()) || !CopyPass(source, target, copy) ||
        !IsShiftedPattern(target, 0)) {
        state.SkipWithError("wrong copy");
    } else {
        for (auto _ : state) {
            if (!CopyPass(source, target, copy)) state.SkipWithError("copy failed");
        }
    }
    std::remove(source.c_str());
    std::remove(target.c_str());
    state.SetBytesProcessed(state.iterations() * SourceBytes());
}

}  // namespace

void RegisterRestructureCases() {
    // The last argument is handed on to the function after the state: the direction for
    // Restructure, the copying function for PlainCopy.
    AsPass(benchmark::RegisterBenchmark("Restructure/engine-expand", Restructure, true));
    AsPass(benchmark::RegisterBenchmark("Restructure/engine-shrink", Restructure, false));
    AsPass(benchmark::RegisterBenchmark("Restructure/copy_file_range", PlainCopy, CopyRange));
    AsPass(benchmark::RegisterBenchmark("Restructure/readwrite1m", PlainCopy, CopyChunks));
}

}  // namespace bench
