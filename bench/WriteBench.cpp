// 4-byte writes, one element per call, into a new file and over an existing one. Anchors:
// fwrite, std::ofstream::write and a minimal writer with its own 16 KiB buffer. Each writer hands
// its last buffer to the system inside the timed pass (Drain); closing the file is not timed,
// because the engine's close also asks the system to write the file to disk, which the anchors'
// closes do not.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <tresk/Tresk.h>

#include "Cases.h"
#include "Files.h"
#include "Pass.h"

namespace bench {
namespace {

constexpr std::size_t kHandBuffer = 16384;

class EngineWriter {
public:
    EngineWriter(const std::string &path, bool fresh) {
        m_opened = m_file.Initialize(ZVX_MODE_RDWR, kHandBuffer) >= 0 &&
                   m_file.Open(path.c_str(), 1, fresh ? 1 : 0, 5) >= 0;
    }
    // The engine's destructor detaches without closing: a writer that did not finish closes here.
    ~EngineWriter() {
        if (m_opened) m_file.Close();
    }
    bool Opened() const { return m_opened; }
    bool Put(std::int32_t value) { return m_file.PutLong(&value, 1, -1) == 1; }
    bool Drain() { return m_file.Flush() >= 0; }
    bool Finish() {
        m_opened = false;
        return m_file.Close() >= 0;
    }

private:
    Tresk m_file;
    bool m_opened = false;
};

class FwriteWriter {
public:
    FwriteWriter(const std::string &path, bool fresh)
        : m_file(std::fopen(path.c_str(), fresh ? "wb" : "r+b")) {}
    bool Opened() const { return m_file != nullptr; }
    bool Put(std::int32_t value) { return std::fwrite(&value, 4, 1, m_file) == 1; }
    bool Drain() { return std::fflush(m_file) == 0; }
    bool Finish() { return std::fclose(m_file) == 0; }

private:
    std::FILE *m_file;
};

class OfstreamWriter {
public:
    OfstreamWriter(const std::string &path, bool fresh)
        : m_file(path,
                 std::ios::binary | std::ios::out | (fresh ? std::ios::trunc : std::ios::in)) {}
    bool Opened() const { return m_file.is_open(); }
    bool Put(std::int32_t value) {
        return static_cast<bool>(m_file.write(reinterpret_cast<const char *>(&value), 4));
    }
    bool Drain() { return static_cast<bool>(m_file.flush()); }
    bool Finish() {
        m_file.close();
        return !m_file.fail();
    }

private:
    std::ofstream m_file;
};

// The smallest buffered writer: fills its own 16 KiB buffer and hands it to write(2).
class HandWriter {
public:
    HandWriter(const std::string &path, bool fresh)
        : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | (fresh ? O_TRUNC : 0), 0644)) {}
    bool Opened() const { return m_fd >= 0; }
    bool Put(std::int32_t value) {
        if (m_used + 4 > kHandBuffer && !Drain()) return false;
        std::memcpy(m_buffer + m_used, &value, 4);
        m_used += 4;
        return true;
    }
    bool Finish() { return Drain() && ::close(m_fd) == 0; }
    bool Drain() {
        const bool written = ::write(m_fd, m_buffer, m_used) == static_cast<ssize_t>(m_used);
        m_used = 0;
        return written;
    }

private:
    int m_fd;
    unsigned char m_buffer[kHandBuffer];
    std::size_t m_used = 0;
};

// Writes the element file through the writer; with a state, the close is left out of the time.
template <typename Writer>
bool WritePass(const std::string &path, bool fresh, benchmark::State *state = nullptr) {
    Writer writer(path, fresh);
    if (!writer.Opened()) return false;
    const std::vector<unsigned char> &bytes = ElementBytes();
    for (std::size_t offset = 0; offset < bytes.size(); offset += 4) {
        std::int32_t value;
        std::memcpy(&value, bytes.data() + offset, 4);
        if (!writer.Put(value)) return false;
    }
    if (!writer.Drain()) return false;
    if (state != nullptr) state->PauseTiming();
    const bool closed = writer.Finish();
    if (state != nullptr) state->ResumeTiming();
    return closed;
}

// An existing file of the element file's size, all zero bytes until the first pass.
bool MakeExisting(const std::string &path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const std::vector<unsigned char> zeros(ElementBytes().size());
    const bool written =
        ::write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size());
    return ::close(fd) == 0 && written;
}

template <typename Writer>
void WriteElements(benchmark::State &state, bool fresh) {
    const std::string path = DataPath(fresh ? "written-new.bin" : "written-over.bin");
    if (!fresh && !MakeExisting(path)) {
        state.SkipWithError("cannot make the existing file");
        return;
    }
    if (!WritePass<Writer>(path, fresh) || ReadWholeFile(path) != ElementBytes()) {
        state.SkipWithError("wrong bytes written");
        std::remove(path.c_str());
        return;
    }
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            std::remove(path.c_str());
            state.ResumeTiming();
        }
        if (!WritePass<Writer>(path, fresh, &state)) state.SkipWithError("write failed");
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * ElementBytes().size());
    state.SetItemsProcessed(state.iterations() * ElementBytes().size() / 4);
}

void RegisterWrites(const std::string &name, bool fresh) {
    const auto add = [&](const char *anchor, void (*run)(benchmark::State &, bool)) {
        AsPass(benchmark::RegisterBenchmark(
            (name + "/" + anchor).c_str(),
            [run, fresh](benchmark::State &state) { run(state, fresh); }));
    };
    add("engine", WriteElements<EngineWriter>);
    add("fwrite", WriteElements<FwriteWriter>);
    add("ofstream", WriteElements<OfstreamWriter>);
    add("handwritten16k", WriteElements<HandWriter>);
}

}  // namespace

void RegisterWriteCases() {
    RegisterWrites("Write4New", true);
    RegisterWrites("Write4Over", false);
}

}  // namespace bench
