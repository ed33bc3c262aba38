// Random sequences of operations run on the engine and on a plain in-memory model of the file.
// After every step the results, the position and the size agree; after each flush, so do the
// file's bytes. Each sequence has its own seed, printed with every failure; the number of
// sequences is TRESK_MODEL_SEQUENCES when set. The model's bytes may start at a base offset in a
// sparse file: positions and sizes then go through the 64-bit operations.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "EngineTest.h"

namespace {

// The file as a row of bytes; -1 marks a byte whose value the engine leaves open (an inserted gap).
struct Model {
    // Wider than a byte so that -1 fits beside the values 0 to 255.
    std::vector<std::int16_t> bytes;
    std::int32_t position = 0;
    // The order in which elements are stored in the file; it has to match the mode given to the
    // engine.
    bool bigEndian = false;

    std::int32_t Size() const { return static_cast<std::int32_t>(bytes.size()); }

    // Writing past the end makes the file longer, and writing over a gap makes its bytes known
    // again. With 5 bytes, 4 written at offset 3 give a size of 7.
    void Write(std::int32_t at, const std::uint8_t *data, std::int32_t count) {
        if (at + count > Size()) bytes.resize(static_cast<std::size_t>(at + count), 0);
        for (std::int32_t i = 0; i < count; ++i) bytes[static_cast<std::size_t>(at + i)] = data[i];
    }
};

// The stored bytes of one element of `width` bytes taken from memory.
void StoreElement(const std::uint8_t *value, int width, bool bigEndian, std::uint8_t *stored) {
    // Memory is taken to be little-endian, so big-endian storage reverses each element: for width
    // 4, stored[0] is value[3]. Width 3 is reversed in the same way.
    for (int i = 0; i < width; ++i) stored[i] = value[bigEndian ? width - 1 - i : i];
}

class ModelRun {
public:
    ModelRun(Tresk &file, Model &model, std::int64_t base, std::mt19937 &random,
             std::ostringstream &trace)
        : m_file(file), m_model(model), m_base(base), m_random(random), m_trace(trace) {}

    // Both ends are included.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // A position for a transfer: the current one (-1) or one within the file.
    std::int32_t Where() { return Pick(0, 3) == 0 ? -1 : Pick(0, m_model.Size()); }
    // Has to be asked before the model's position moves, or -1 would stand for the new position.
    std::int32_t Resolve(std::int32_t at) const { return at < 0 ? m_model.position : at; }

    void Put(int width) {
        const std::int32_t at = Where();
        const std::int32_t count = Pick(1, 5);
        std::vector<std::uint8_t> values(static_cast<std::size_t>(count * width));
        for (auto &byte : values) byte = static_cast<std::uint8_t>(Pick(0, 255));
        m_trace << "Put" << width << "(" << count << "@" << at << ") ";
        EXPECT_EQ(Transfer(false, values.data(), count, width, at), count);
        std::vector<std::uint8_t> stored(values.size());
        for (std::int32_t i = 0; i < count; ++i) {
            StoreElement(&values[static_cast<std::size_t>(i * width)], width, m_model.bigEndian,
                         &stored[static_cast<std::size_t>(i * width)]);
        }
        m_model.Write(Resolve(at), stored.data(), count * width);
        m_model.position = Resolve(at) + count * width;
        // A put ends the chance to give back the last get.
        m_canUnGet = 0;
    }

    void Get(int width) {
        const std::int32_t at = Where();
        const std::int32_t count = Pick(1, 5);
        const std::int32_t start = Resolve(at);
        // Only whole elements are read: with size 10, start 3 and width 4, the 7 bytes left hold
        // one element, and the position ends at 7.
        const std::int32_t whole = std::min(count, (m_model.Size() - start) / width);
        std::vector<std::uint8_t> values(static_cast<std::size_t>(count * width), 0);
        m_trace << "Get" << width << "(" << count << "@" << at << ") ";
        // Fatal, because the comparison below relies on exactly this many elements having arrived.
        ASSERT_EQ(Transfer(true, values.data(), count, width, at), whole);
        for (std::int32_t i = 0; i < whole * width; ++i) {
            const std::int32_t element = i / width, within = i % width;
            // Finds the file byte behind byte i in memory. Big-endian with width 4, i = 5 is byte
            // 1 of element 1 and comes from offset 4 + 2 = 6.
            const std::int32_t stored =
                element * width + (m_model.bigEndian ? width - 1 - within : within);
            const std::int16_t expected = m_model.bytes[static_cast<std::size_t>(start + stored)];
            // Bytes of an inserted gap have no agreed value, so they are read but not compared.
            if (expected >= 0) {
                ASSERT_EQ(values[static_cast<std::size_t>(i)], expected) << "byte " << i;
            }
        }
        m_model.position = start + whole * width;
        // A get that came up short leaves nothing to give back.
        m_canUnGet = whole == count ? whole * width : 0;
    }

    void UnGet() {
        // Without a full get just before, the step does nothing and leaves no mark in the trace.
        if (m_canUnGet == 0) return;
        // Covers everything (-1), nothing, a part, and up to 2 bytes too many. After a get of 8
        // bytes, asking for 3 gives 3, while 10 or -1 gives 8. A part may well split an element.
        const std::int32_t asked = Pick(-1, m_canUnGet + 2);
        const std::int32_t expected = asked < 0 ? m_canUnGet : std::min(asked, m_canUnGet);
        m_trace << "UnGet(" << asked << ") ";
        EXPECT_EQ(m_file.UnGet(asked), expected);
        m_model.position -= expected;
        // One get can be given back once, even if only a part of it was returned.
        m_canUnGet = 0;
    }

    // Above a base the skips stay above it, so that the model holds every position.
    void Skip() {
        const std::int32_t offset = Pick(m_base == 0 ? -12 : -std::min(12, m_model.position), 12);
        const std::int64_t start = m_base + m_model.position;
        const std::int64_t target =
            std::clamp<std::int64_t>(start + offset, 0, m_base + m_model.Size());
        m_trace << "Skip(" << offset << ") ";
        const std::int64_t moved = m_base == 0 ? m_file.Skip(offset) : m_file.Skip64(offset);
        EXPECT_EQ(moved, std::abs(target - start));
        m_model.position = static_cast<std::int32_t>(target - m_base);
        m_canUnGet = 0;
    }

    void SetPosition() {
        const std::int32_t at = Pick(0, m_model.Size());
        m_trace << "SetPosition(" << at << ") ";
        EXPECT_GE(m_base == 0 ? m_file.SetPosition(at) : m_file.SetPosition64(m_base + at), 0);
        m_model.position = at;
        m_canUnGet = 0;
    }

    void SetSize() {
        const std::int32_t size = Pick(0, m_model.Size() + 8);
        m_trace << "SetSize(" << size << ") ";
        EXPECT_EQ(m_base == 0 ? m_file.SetSize(size) : m_file.SetSize64(m_base + size), 0);
        m_model.bytes.resize(static_cast<std::size_t>(size), 0);
        AdoptPosition();
    }

    void Expand() {
        const std::int32_t at = Pick(0, m_model.Size());
        const std::int32_t gap = Pick(1, 9);
        m_trace << "Expand(" << at << "," << gap << ") ";
        const std::int64_t size =
            m_base == 0 ? m_file.Expand(at, gap) : m_file.Expand64(m_base + at, gap);
        EXPECT_EQ(size, m_base + m_model.Size() + gap);
        m_model.bytes.insert(m_model.bytes.begin() + at, static_cast<std::size_t>(gap), -1);
        AdoptPosition();
    }

    void Shrink() {
        // A cut of the whole size or more empties the file wherever it starts; kept out here.
        if (m_model.Size() < 2) return;
        const std::int32_t at = Pick(0, m_model.Size() - 1);
        const std::int32_t cut = Pick(1, std::min(9, m_model.Size() - 1));
        const std::int32_t removed = std::min(cut, m_model.Size() - at);
        m_trace << "Shrink(" << at << "," << cut << ") ";
        const std::int64_t size =
            m_base == 0 ? m_file.Shrink(at, cut) : m_file.Shrink64(m_base + at, cut);
        EXPECT_EQ(size, m_base + m_model.Size() - removed);
        m_model.bytes.erase(m_model.bytes.begin() + at, m_model.bytes.begin() + at + removed);
        AdoptPosition();
    }

    void Flush(const std::string &path) {
        m_trace << "Flush ";
        m_canUnGet = 0;
        // Must succeed before the file is read, because that reading goes through the path and not
        // through the engine's window.
        ASSERT_EQ(m_file.Flush(), 0);
        ExpectFileBytes(path);
    }

    void SetActiveBufferSize() {
        // From -1, the whole buffer, through 0 to the full size. The position must not move, so
        // the model changes nothing but the right to give back.
        const std::int32_t size = Pick(-1, m_file.GetBufferSize());
        m_trace << "SetActiveBufferSize(" << size << ") ";
        EXPECT_EQ(m_file.SetActiveBufferSize(size), 0);
        m_canUnGet = 0;
    }

    void Reopen(const std::string &path) {
        m_trace << "Reopen ";
        ASSERT_EQ(m_file.Close(), 0);
        ExpectFileBytes(path);
        ASSERT_EQ(m_file.Open(path.c_str(), 0, 0, 0), 0);
        if (m_base != 0) {
            ASSERT_EQ(m_file.SetPosition64(m_base), 0);
        }
        m_model.position = 0;
        m_canUnGet = 0;
    }

    // The size is asked for now and then only: asking learns the system's size anew, and the
    // moves between should meet the size that the object keeps itself.
    void ExpectAgreement() {
        if (Pick(0, 3) == 0) {
            ASSERT_EQ(m_base == 0 ? m_file.GetSize() : m_file.GetSize64(), m_base + m_model.Size());
        }
        ASSERT_EQ(m_base == 0 ? m_file.GetPosition() : m_file.GetPosition64(),
                  m_base + m_model.position);
    }

private:
    // A transfer at an explicit position above the base moves there first: the 32-bit position
    // of the transfer cannot reach it.
    std::int32_t Transfer(bool reading, std::uint8_t *values, std::int32_t count, int width,
                          std::int32_t at) {
        if (m_base != 0 && at >= 0) {
            if (const std::int32_t moved = m_file.SetPosition64(m_base + at); moved < 0) {
                return moved;
            }
            at = -1;
        }
        switch (width) {
            case 1:
                return reading ? m_file.GetByte(values, count, at)
                               : m_file.PutByte(values, count, at);
            case 2: {
                auto *shorts = reinterpret_cast<std::int16_t *>(values);
                return reading ? m_file.GetShort(shorts, count, at)
                               : m_file.PutShort(shorts, count, at);
            }
            case 4: {
                auto *longs = reinterpret_cast<std::int32_t *>(values);
                return reading ? m_file.GetLong(longs, count, at)
                               : m_file.PutLong(longs, count, at);
            }
            default:
                return reading ? m_file.GetBinary(values, count, width, at)
                               : m_file.PutBinary(values, count, width, at);
        }
    }

    // Where the position lands after a restructuring is left open: it only has to lie in the file.
    void AdoptPosition() {
        const std::int64_t position = m_file.GetPosition64() - m_base;
        EXPECT_GE(position, 0);
        EXPECT_LE(position, m_model.Size());
        m_model.position = static_cast<std::int32_t>(position);
        m_canUnGet = 0;
    }

    void ExpectFileBytes(const std::string &path) {
        const Bytes onDisk = ReadFileFrom(path, m_base);
        ASSERT_EQ(static_cast<std::int32_t>(onDisk.size()), m_model.Size());
        for (std::size_t i = 0; i < onDisk.size(); ++i) {
            if (m_model.bytes[i] >= 0) {
                ASSERT_EQ(onDisk[i], m_model.bytes[i]) << "offset " << i;
            }
        }
    }

    Tresk &m_file;
    Model &m_model;
    const std::int64_t m_base;  // the file offset of the model's byte 0
    std::mt19937 &m_random;
    std::ostringstream &m_trace;
    std::int32_t m_canUnGet = 0;  // bytes the last get took when it took all it asked for
};

constexpr std::int32_t kWindowSizes[] = {1, 2, 3, 5, 7, 16, 61, 4096};
constexpr int kWidths[] = {1, 2, 4, 8, 3};
constexpr int kStepsPerSequence = 80;

// A count of 0 or less runs no sequence at all.
int SequenceCount() {
    const char *wanted = std::getenv("TRESK_MODEL_SEQUENCES");
    return wanted != nullptr ? std::atoi(wanted) : 1000;
}

class EngineModel : public EngineTest {
protected:
    // The file: empty, or a hole of `base` bytes; false when the file system keeps no holes.
    bool MakeModelFile(const std::string &path, std::int64_t base) {
        if (base == 0) return WriteWholeFile(path, {});
        return MakeSparseFile(path, base);
    }

    void RunSequence(std::uint32_t seed, std::int64_t base, std::ostringstream &trace) {
        std::mt19937 random(seed);
        Model model;
        model.bigEndian = (seed & 1) != 0;
        const std::string path = PathOf("model.bin");
        ASSERT_TRUE(MakeModelFile(path, base));
        const std::int32_t window = kWindowSizes[seed / 2 % std::size(kWindowSizes)];
        const std::int32_t mode = ZVX_MODE_RDWR | (model.bigEndian ? ZVX_MODE_BIGEND : 0);
        // Every other sequence starts on a handle of the test's own, whose moves ask the system;
        // above a base, the handle already stands there.
        Tresk file;
        if (seed / 16 % 2 == 0) {
            InitializeAndOpen(file, path, mode, window);
            if (base != 0) {
                ASSERT_EQ(file.SetPosition64(base), 0);
            }
        } else {
            trace << "Attach ";
            ASSERT_NO_FATAL_FAILURE(AttachAt(file, path, mode | ZVX_MODE_CLOSE, window, base));
        }
        ModelRun run(file, model, base, random, trace);
        for (int step = 0; step < kStepsPerSequence && !HasFatalFailure() && !HasFailure();
             ++step) {
            Step(run, path);
            if (!HasFatalFailure()) run.ExpectAgreement();
        }
        file.Close();
    }

    // Of 16 draws, 3 are puts, 3 gets and 2 UnGet; the other eight operations get one each. The
    // width is drawn first for every step, including those that do not use it.
    static void Step(ModelRun &run, const std::string &path) {
        const int width = kWidths[run.Pick(0, std::size(kWidths) - 1)];
        switch (run.Pick(0, 15)) {
            case 0: case 1: case 2: run.Put(width); break;
            case 3: case 4: case 5: run.Get(width); break;
            case 6: case 7: run.UnGet(); break;
            case 8: run.Skip(); break;
            case 9: run.SetPosition(); break;
            case 10: run.SetSize(); break;
            case 11: run.Expand(); break;
            case 12: run.Shrink(); break;
            case 13: run.Flush(path); break;
            case 14: run.SetActiveBufferSize(); break;
            default: run.Reopen(path);
        }
    }

    static void AttachAt(Tresk &file, const std::string &path, std::int32_t mode,
                         std::int32_t window, std::int64_t base) {
        ASSERT_EQ(file.Initialize(mode, window), 0);
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(lseek(fd, base, SEEK_SET), base);
        ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), path.c_str()), 0);
    }

    void RunSequences(std::int64_t base, int sequences) {
        for (int sequence = 0; sequence < sequences && !HasFailure(); ++sequence) {
            const auto seed = static_cast<std::uint32_t>(sequence);
            std::ostringstream trace;
            RunSequence(seed, base, trace);
            if (HasFailure()) ADD_FAILURE() << "seed " << seed << ": " << trace.str();
        }
    }
};

TEST_F(EngineModel, RandomSequencesAgreeWithTheModel) {
    RunSequences(0, SequenceCount());
}

// The same above 2^32: a path that keeps only the low 32 bits of an offset lands 4 GiB off.
TEST_F(EngineModel, RandomSequencesAgreeWithTheModelAboveFourGigabytes) {
    constexpr std::int64_t kBase = (std::int64_t{1} << 32) + 3;
    if (!MakeSparseFile(PathOf("probe.bin"), kBase)) {
        GTEST_SKIP() << "the file system of " << Folder() << " keeps no sparse files";
    }
    RunSequences(kBase, SequenceCount() / 4);
}

}  // namespace
