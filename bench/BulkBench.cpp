// The whole element file in one GetByte call into a caller buffer. Anchor: read(2) in 1 MiB
// chunks.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include <tresk/Tresk.h>

#include "Cases.h"
#include "Files.h"
#include "Pass.h"

namespace bench {
namespace {

constexpr std::size_t kChunk = 1 << 20;

// The whole buffer is asked for in a single call; a short count fails the pass, but the file is
// still closed first because Close comes before the test of whole.
bool EnginePass(std::vector<unsigned char> &buffer) {
    Tresk file;
    if (file.Initialize(ZVX_MODE_READ, 16384) < 0 || file.Open(ElementFile().c_str(), 0, 0, 5) < 0)
        return false;
    const auto count = static_cast<std::int32_t>(buffer.size());
    const bool whole = file.GetByte(buffer.data(), count, 0) == count;
    return file.Close() >= 0 && whole;
}

bool ReadPass(std::vector<unsigned char> &buffer) {
    const int fd = ::open(ElementFile().c_str(), O_RDONLY);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < buffer.size()) {
        // read may return less than a full chunk, so the offset moves by what arrived. End of file
        // or an error ends the loop, and the size test below then fails the pass.
        const ssize_t got =
            ::read(fd, buffer.data() + done, std::min(kChunk, buffer.size() - done));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return ::close(fd) == 0 && done == buffer.size();
}

void BulkRead(benchmark::State &state, bool (*pass)(std::vector<unsigned char> &)) {
    std::vector<unsigned char> buffer(ElementBytes().size());
    // An untimed pass compares every byte with the expected contents; the timed passes test only
    // for success, so the comparison costs them nothing.
    if (!pass(buffer) || buffer != ElementBytes()) {
        state.SkipWithError("wrong bytes read");
        return;
    }
    for (auto _ : state) {
        if (!pass(buffer)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * buffer.size());
}

}  // namespace

void RegisterBulkCases() {
    AsPass(benchmark::RegisterBenchmark("Bulk/engine", BulkRead, EnginePass));
    AsPass(benchmark::RegisterBenchmark("Bulk/read1m", BulkRead, ReadPass));
}

}  // namespace bench
