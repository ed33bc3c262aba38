// One-element reads and writes at explicit offsets, as a parser makes them. Inside one window: a
// 16 KiB file read or written at random 4-byte offsets, against pread/pwrite, fseek with
// fread/fwrite, iostreams with seekg/seekp, a load from or store into an mmap of the file, and the
// engine's own transfer at the current position. Across a large file: reads at random offsets of
// a 256 MiB file, against a pread of 4 bytes and a pread of one window's block at the same
// offsets. One pass is a fixed number of calls over a table of offsets made once.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <tresk/Tresk.h>

#include "Cases.h"
#include "Files.h"
#include "Pass.h"

namespace bench {
namespace {

constexpr std::int32_t kWindow = 16384;
constexpr int kWindowCalls = 25 * kWindow / 4;  // whole rounds of the window in order
constexpr int kLargeCalls = 20000;

// Random 4-byte aligned offsets of 4-byte values inside a file of `bytes` bytes.
std::vector<std::int32_t> RandomOffsets(std::int64_t bytes, int count) {
    std::mt19937 random(20270103);
    std::uniform_int_distribution<std::int64_t> value(0, bytes / 4 - 1);
    std::vector<std::int32_t> offsets(static_cast<std::size_t>(count));
    for (auto &offset : offsets)
        offset = static_cast<std::int32_t>(value(random) * 4);
    return offsets;
}

std::int32_t StoredValue(std::int32_t offset) {
    std::int32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::int32_t>(ElementByteAt(offset + i)) << (8 * i);
    return value;
}

// A file of the element pattern, made on first use (its path empty when it cannot be written),
// with the offsets of the calls and the values stored there, and the values of the window's
// first offsets in order.
struct PatternFile {
    PatternFile(const char *name, std::int64_t size, int calls)
        : path(DataPath(name)), bytes(size), offsets(RandomOffsets(size, calls)) {
        for (const std::int32_t offset : offsets)
            values.push_back(StoredValue(offset));
        for (std::int32_t offset = 0; offset < kWindow; offset += 4)
            inOrder.push_back(StoredValue(offset));
        if (!WriteElementPattern(path, bytes)) path.clear();
    }
    std::string path;
    std::int64_t bytes;
    std::vector<std::int32_t> offsets;
    std::vector<std::int32_t> values;
    std::vector<std::int32_t> inOrder;
};

const PatternFile &WindowFile() {
    static const PatternFile file("positioned16k.bin", kWindow, 4096);
    return file;
}

const PatternFile &LargeFile() {
    static const PatternFile file("positioned256m.bin", Scaled(std::int64_t{256} << 20),
                                  kLargeCalls);
    return file;
}

// Readers: Read(offset, value) reads the 4-byte value at the offset.
// The engine holds the file in its window: a writer loads it with a read before its first pass
// and after each write-back.
class EngineAt {
public:
    EngineAt(const std::string &path, bool writing) {
        m_opened = m_file.Initialize(writing ? ZVX_MODE_RDWR : ZVX_MODE_READ, kWindow) >= 0 &&
                   m_file.Open(path.c_str(), 0, 0, 5) >= 0 && (!writing || Load());
    }
    ~EngineAt() { m_file.Close(); }
    bool Opened() const { return m_opened; }
    bool Read(std::int32_t offset, std::int32_t &value) {
        return m_file.GetLong(&value, 1, offset) == 1;
    }
    bool Write(std::int32_t offset, std::int32_t value) {
        return m_file.PutLong(&value, 1, offset) == 1;
    }
    bool Drain() { return m_file.Flush() >= 0 && Load(); }
    Tresk &File() { return m_file; }

private:
    bool Load() {
        std::int32_t first = 0;
        return m_file.GetLong(&first, 1, 0) == 1;
    }
    Tresk m_file;
    bool m_opened = false;
};

// The engine at the current position: the offsets only tell how many calls fit before the
// position goes back to the start of the window.
class EngineAtCurrent {
public:
    EngineAtCurrent(const std::string &path, bool writing) : m_engine(path, writing) {}
    bool Opened() const { return m_engine.Opened(); }
    bool Read(std::int32_t, std::int32_t &value) {
        return Rewound() && m_engine.File().GetLong(&value, 1, -1) == 1;
    }
    bool Write(std::int32_t, std::int32_t value) {
        return Rewound() && m_engine.File().PutLong(&value, 1, -1) == 1;
    }
    bool Drain() { return m_engine.Drain(); }

private:
    bool Rewound() {
        if (m_calls++ % (kWindow / 4) != 0) return true;
        return m_engine.File().SetPosition(0) >= 0;
    }
    EngineAt m_engine;
    int m_calls = 0;
};

class PreadAt {
public:
    PreadAt(const std::string &path, bool writing)
        : m_fd(::open(path.c_str(), writing ? O_RDWR : O_RDONLY)) {}
    ~PreadAt() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Opened() const { return m_fd >= 0; }
    bool Read(std::int32_t offset, std::int32_t &value) {
        return ::pread(m_fd, &value, 4, offset) == 4;
    }
    bool Write(std::int32_t offset, std::int32_t value) {
        return ::pwrite(m_fd, &value, 4, offset) == 4;
    }
    bool Drain() { return true; }

protected:
    int m_fd;
};

// A pread of one window's block at the offset, the value taken from its start.
class PreadBlockAt : public PreadAt {
public:
    PreadBlockAt(const std::string &path, bool writing) : PreadAt(path, writing) {}
    bool Read(std::int32_t offset, std::int32_t &value) {
        if (::pread(m_fd, m_block, kWindow, offset) < 4) return false;
        std::memcpy(&value, m_block, 4);
        return true;
    }

private:
    unsigned char m_block[kWindow];
};

class StdioAt {
public:
    StdioAt(const std::string &path, bool writing)
        : m_file(std::fopen(path.c_str(), writing ? "r+b" : "rb")) {}
    ~StdioAt() {
        if (m_file != nullptr) std::fclose(m_file);
    }
    bool Opened() const { return m_file != nullptr; }
    bool Read(std::int32_t offset, std::int32_t &value) {
        return std::fseek(m_file, offset, SEEK_SET) == 0 && std::fread(&value, 4, 1, m_file) == 1;
    }
    bool Write(std::int32_t offset, std::int32_t value) {
        return std::fseek(m_file, offset, SEEK_SET) == 0 && std::fwrite(&value, 4, 1, m_file) == 1;
    }
    bool Drain() { return std::fflush(m_file) == 0; }

private:
    std::FILE *m_file;
};

class StreamAt {
public:
    StreamAt(const std::string &path, bool writing)
        : m_file(path, writing ? std::ios::binary | std::ios::in | std::ios::out
                               : std::ios::binary | std::ios::in) {}
    bool Opened() const { return m_file.is_open(); }
    bool Read(std::int32_t offset, std::int32_t &value) {
        return static_cast<bool>(m_file.seekg(offset).read(reinterpret_cast<char *>(&value), 4));
    }
    bool Write(std::int32_t offset, std::int32_t value) {
        return static_cast<bool>(
            m_file.seekp(offset).write(reinterpret_cast<const char *>(&value), 4));
    }
    bool Drain() { return static_cast<bool>(m_file.flush()); }

private:
    std::fstream m_file;
};

class MmapAt {
public:
    MmapAt(const std::string &path, bool writing) {
        const int fd = ::open(path.c_str(), writing ? O_RDWR : O_RDONLY);
        if (fd < 0) return;
        m_bytes = static_cast<std::size_t>(::lseek(fd, 0, SEEK_END));
        void *mapped = ::mmap(nullptr, m_bytes, writing ? PROT_READ | PROT_WRITE : PROT_READ,
                              MAP_SHARED, fd, 0);
        ::close(fd);
        if (mapped != MAP_FAILED) m_map = static_cast<unsigned char *>(mapped);
    }
    ~MmapAt() {
        if (m_map != nullptr) ::munmap(m_map, m_bytes);
    }
    bool Opened() const { return m_map != nullptr; }
    bool Read(std::int32_t offset, std::int32_t &value) {
        std::memcpy(&value, m_map + offset, 4);
        return true;
    }
    bool Write(std::int32_t offset, std::int32_t value) {
        std::memcpy(m_map + offset, &value, 4);
        return true;
    }
    bool Drain() { return true; }

private:
    unsigned char *m_map = nullptr;
    std::size_t m_bytes = 0;
};

// One pass of reads; with `verify` every value is compared with the stored one (the readers at
// the current position read the file in order, the others at the offsets).
template <typename Reader>
bool ReadPass(Reader &reader, const PatternFile &file, int calls, bool verify, bool inOrder,
              std::uint64_t &sum) {
    std::uint64_t passSum = 0;
    std::int32_t value = 0;
    const auto count = static_cast<int>(file.offsets.size());
    for (int i = 0; i < calls; ++i) {
        const std::int32_t offset = file.offsets[static_cast<std::size_t>(i % count)];
        if (!reader.Read(offset, value)) return false;
        if (verify && value != (inOrder ? file.inOrder[static_cast<std::size_t>(i % (kWindow / 4))]
                                        : file.values[static_cast<std::size_t>(i % count)]))
            return false;
        passSum += static_cast<std::uint32_t>(value);
    }
    sum += passSum;
    return true;
}

template <typename Reader>
void Reads(benchmark::State &state, const PatternFile &file, int calls, bool inOrder) {
    if (file.path.empty()) return state.SkipWithError("no data file");
    Reader reader(file.path, false);
    std::uint64_t sum = 0;
    if (!reader.Opened() || !ReadPass(reader, file, calls, true, inOrder, sum))
        return state.SkipWithError("wrong values read");
    for (auto _ : state) {
        if (!ReadPass(reader, file, calls, false, inOrder, sum))
            return state.SkipWithError("read failed");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

// One pass of writes of the stored values themselves, so that the file stays as it is; each
// writer hands what it buffered to the system at the end of the pass.
template <typename Writer>
bool WritePass(Writer &writer, const PatternFile &file, int calls, bool inOrder) {
    const auto count = static_cast<int>(file.offsets.size());
    for (int i = 0; i < calls; ++i) {
        const std::int32_t offset = file.offsets[static_cast<std::size_t>(i % count)];
        const std::int32_t value = inOrder
                                       ? file.inOrder[static_cast<std::size_t>(i % (kWindow / 4))]
                                       : file.values[static_cast<std::size_t>(i % count)];
        if (!writer.Write(offset, value)) return false;
    }
    return writer.Drain();
}

template <typename Writer>
void Writes(benchmark::State &state, bool inOrder) {
    const PatternFile &file = WindowFile();
    if (file.path.empty()) return state.SkipWithError("no data file");
    Writer writer(file.path, true);
    if (!writer.Opened()) return state.SkipWithError("cannot open");
    for (auto _ : state) {
        if (!WritePass(writer, file, kWindowCalls, inOrder))
            return state.SkipWithError("write failed");
    }
    if (ReadWholeFile(file.path) !=
        std::vector<unsigned char>(ElementBytes().begin(), ElementBytes().begin() + kWindow))
        state.SkipWithError("the file changed");
    state.SetItemsProcessed(state.iterations() * kWindowCalls);
}

template <typename Reader>
void RegisterRead(const char *name, const PatternFile &(*file)(), int calls, bool inOrder = false) {
    AsPass(benchmark::RegisterBenchmark(name, [file, calls, inOrder](benchmark::State &state) {
        Reads<Reader>(state, file(), calls, inOrder);
    }));
}

template <typename Writer>
void RegisterWrite(const char *name, bool inOrder = false) {
    AsPass(benchmark::RegisterBenchmark(
        name, [inOrder](benchmark::State &state) { Writes<Writer>(state, inOrder); }));
}

}  // namespace

void RegisterPositionedCases() {
    RegisterRead<EngineAt>("ReadAt4Window/engine", WindowFile, kWindowCalls);
    RegisterRead<PreadAt>("ReadAt4Window/pread", WindowFile, kWindowCalls);
    RegisterRead<StdioAt>("ReadAt4Window/fseek_fread", WindowFile, kWindowCalls);
    RegisterRead<StreamAt>("ReadAt4Window/ifstream_seekg", WindowFile, kWindowCalls);
    RegisterRead<MmapAt>("ReadAt4Window/mmap", WindowFile, kWindowCalls);
    RegisterRead<EngineAtCurrent>("ReadAt4Window/at_current", WindowFile, kWindowCalls, true);
    RegisterWrite<EngineAt>("WriteAt4Window/engine");
    RegisterWrite<PreadAt>("WriteAt4Window/pwrite");
    RegisterWrite<StdioAt>("WriteAt4Window/fseek_fwrite");
    RegisterWrite<StreamAt>("WriteAt4Window/fstream_seekp");
    RegisterWrite<MmapAt>("WriteAt4Window/mmap");
    RegisterWrite<EngineAtCurrent>("WriteAt4Window/at_current", true);
    RegisterRead<EngineAt>("ReadAt4Large/engine", LargeFile, kLargeCalls);
    RegisterRead<PreadAt>("ReadAt4Large/pread4", LargeFile, kLargeCalls);
    RegisterRead<PreadBlockAt>("ReadAt4Large/pread16k", LargeFile, kLargeCalls);
}

}  // namespace bench
