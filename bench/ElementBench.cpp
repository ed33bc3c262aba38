// One element per call over the element file: reads of 1-, 2-, 4- and 8-byte elements (and
// 4-byte elements in big-endian mode), and 4-byte writes into a new and over an existing file.
// Anchors: stdio, iostreams and a minimal reader and writer with their own 16 KiB buffer.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// Also passed to the engine's Initialize, so a change here alters both the engine cases and the
// handwritten ones.
constexpr std::size_t kHandBuffer = 16384;

// Works on a byte copy, so the value is never read through a pointer of another type: 0x01020304
// becomes 0x04030201, and a one-byte value stays as it is.
template <typename T>
T Swapped(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Zero-extends the object's bytes, so elements of each width can be summed and compared as
// integers. The pattern read as double may hold NaNs, which differ from themselves under ==, while
// their bits compare equal. T must not be wider than 8 bytes.
template <typename T>
std::uint64_t Bits(T value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

// The index counts elements, not bytes: index 3 of a 4-byte type takes bytes 12 to 15. In
// big-endian mode the stored copy is reversed here, because the readers hand out values that are
// already reversed.
template <typename T>
bool SameAsStored(T value, std::int64_t index, bool bigEndian) {
    T stored;
    std::memcpy(&stored, ElementBytes().data() + index * sizeof(T), sizeof(T));
    return Bits(bigEndian ? Swapped(stored) : stored) == Bits(value);
}

// Elements through the engine, in the machine's order or reversed in big-endian mode.
template <typename T>
class EngineReader {
public:
    explicit EngineReader(bool bigEndian) {
        // The && keeps the order: Open is tried only when Initialize did not return a negative
        // result, and m_opened records whether both succeeded.
        m_opened = m_file.Initialize(ZVX_MODE_READ | (bigEndian ? ZVX_MODE_BIGEND : 0),
                                     kHandBuffer) >= 0 &&
                   m_file.Open(ElementFile().c_str(), 0, 0, 5) >= 0;
    }
    // The engine's destructor detaches without closing: the file is closed here.
    ~EngineReader() { m_file.Close(); }
    bool Opened() const { return m_opened; }
    bool Rewind() { return m_file.SetPosition(0) >= 0; }
    bool Next(T &value) {
        // The call is picked by size alone, at compile time, so a T of 4 bytes goes to GetLong and
        // one of 8 to GetDouble. One element is asked for, and a result other than 1 ends the
        // pass.
        if constexpr (sizeof(T) == 1) return m_file.GetByte(&value, 1, -1) == 1;
        if constexpr (sizeof(T) == 2) return m_file.GetShort(&value, 1, -1) == 1;
        if constexpr (sizeof(T) == 4) return m_file.GetLong(&value, 1, -1) == 1;
        if constexpr (sizeof(T) == 8) return m_file.GetDouble(&value, 1, -1) == 1;
    }

private:
    Tresk m_file;
    bool m_opened = false;
};

template <typename T>
class FreadReader {
public:
    explicit FreadReader(bool bigEndian)
        : m_swap(bigEndian), m_file(std::fopen(ElementFile().c_str(), "rb")) {}
    ~FreadReader() {
        if (m_file != nullptr) std::fclose(m_file);
    }
    bool Opened() const { return m_file != nullptr; }
    bool Rewind() { return std::fseek(m_file, 0, SEEK_SET) == 0; }
    bool Next(T &value) {
        if (std::fread(&value, sizeof(T), 1, m_file) != 1) return false;
        if (m_swap) value = Swapped(value);
        return true;
    }

private:
    bool m_swap;
    std::FILE *m_file;
};

template <typename T>
class IfstreamReader {
public:
    explicit IfstreamReader(bool bigEndian)
        : m_swap(bigEndian), m_file(ElementFile(), std::ios::binary) {}
    bool Opened() const { return m_file.is_open(); }
    bool Rewind() {
        // A pass ends by reading past the end, which leaves eofbit and failbit set. With failbit
        // still set seekg would fail, so the state is cleared first.
        m_file.clear();
        return static_cast<bool>(m_file.seekg(0));
    }
    bool Next(T &value) {
        if (!m_file.read(reinterpret_cast<char *>(&value), sizeof(T))) return false;
        if (m_swap) value = Swapped(value);
        return true;
    }

private:
    bool m_swap;
    std::ifstream m_file;
};

// The smallest buffered reader: copies out of its own 16 KiB buffer, refilled by read(2).
template <typename T>
class HandReader {
public:
    explicit HandReader(bool bigEndian)
        : m_swap(bigEndian), m_fd(::open(ElementFile().c_str(), O_RDONLY)) {}
    ~HandReader() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Opened() const { return m_fd >= 0; }
    bool Rewind() {
        // Marks the buffer as empty; otherwise the next pass would start with bytes left over from
        // before the seek.
        m_begin = m_end = 0;
        return ::lseek(m_fd, 0, SEEK_SET) == 0;
    }
    bool Next(T &value) {
        if (m_end - m_begin < sizeof(T) && !Refill()) return false;
        std::memcpy(&value, m_buffer + m_begin, sizeof(T));
        m_begin += sizeof(T);
        if (m_swap) value = Swapped(value);
        return true;
    }

private:
    // Called when fewer than sizeof(T) bytes are unread. Those move to the front, so an element
    // split between two reads becomes contiguous: with 3 bytes of a 4-byte element left, the next
    // read starts at m_buffer + 3 and asks for 16381 bytes.
    bool Refill() {
        std::memmove(m_buffer, m_buffer + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
        // A read may return fewer bytes than asked, so it repeats until one whole element is
        // present. End of file and a read error both give false.
        while (m_end < sizeof(T)) {
            const ssize_t got = ::read(m_fd, m_buffer + m_end, kHandBuffer - m_end);
            if (got <= 0) return false;
            m_end += static_cast<std::size_t>(got);
        }
        return true;
    }

    bool m_swap;
    int m_fd;
    unsigned char m_buffer[kHandBuffer];
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

// One pass over the whole file; with `verify` every element is compared with the stored one.
// The sum is kept in a local during the pass, as a caller's loop would keep it: summed through
// the reference, it is loaded and stored for every element, since any out-of-line call of the
// reader might change it.
template <typename T, typename Reader>
bool ReadPass(Reader &reader, bool bigEndian, bool verify, std::uint64_t &sum) {
    if (!reader.Rewind()) return false;
    const auto count = static_cast<std::int64_t>(ElementBytes().size() / sizeof(T));
    T value{};
    std::uint64_t passSum = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        if (!reader.Next(value)) return false;
        if (verify && !SameAsStored(value, i, bigEndian)) return false;
        passSum += Bits(value);
    }
    sum += passSum;
    return !reader.Next(value);
}

template <typename T, template <typename> class Reader>
void ReadElements(benchmark::State &state, bool bigEndian) {
    Reader<T> reader(bigEndian);
    std::uint64_t sum = 0;
    // The first pass compares each element and runs before the timing loop, so the timed passes
    // can leave the comparison out.
    if (!reader.Opened() || !ReadPass<T>(reader, bigEndian, true, sum)) {
        state.SkipWithError("wrong values read");
        return;
    }
    for (auto _ : state) {
        if (!ReadPass<T>(reader, bigEndian, false, sum)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(sum);
    }
    // Both counters rest on the bytes in memory, whose size equals the file's. In a full run a
    // 4-byte pass is 67,108,864 bytes and 16,777,216 items.
    state.SetBytesProcessed(state.iterations() * ElementBytes().size());
    state.SetItemsProcessed(state.iterations() * ElementBytes().size() / sizeof(T));
}

template <typename T>
void RegisterReads(const std::string &name, bool bigEndian) {
    const auto add = [&](const char *anchor, void (*run)(benchmark::State &, bool)) {
        // The inner lambda copies `run` and `bigEndian` because it is called when the benchmarks
        // run, after RegisterReads has returned. The outer one may capture by reference, being
        // used only in this function.
        AsPass(benchmark::RegisterBenchmark(
            (name + "/" + anchor).c_str(),
            [run, bigEndian](benchmark::State &state) { run(state, bigEndian); }));
    };
    add("engine", ReadElements<T, EngineReader>);
    add("fread", ReadElements<T, FreadReader>);
    add("ifstream", ReadElements<T, IfstreamReader>);
    add("handwritten16k", ReadElements<T, HandReader>);
}

}  // namespace

// The element type decides both the width and the engine call. The flag is true only for the last
// group, which reads the same file as "Read4" but expects the bytes of each value reversed.
void RegisterElementCases() {
    RegisterReads<unsigned char>("Read1", false);
    RegisterReads<std::int16_t>("Read2", false);
    RegisterReads<std::int32_t>("Read4", false);
    RegisterReads<double>("Read8", false);
    RegisterReads<std::int32_t>("Read4BigEndian", true);
}

}  // namespace bench
