// The inline typed transfers against the element engines: the same random sequence of reads,
// writes, roll-backs, bits, texts and moves is run on two copies of a file, one object calling the
// typed forms (which copy inside the window themselves) and one calling GetBinary and PutBinary.
// Every result, every counter, the failure state, the values read and the files must stay the
// same. The position is asked for now and then only: asking is an operation of its own, and the
// typed forms should meet the runs of transfers that they keep inline between operations.
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTest.h"

namespace {

// One way to set up both objects: mode and bufferSize go to InitializeAndOpen, activeSize to
// SetActiveBufferSize afterwards.
struct Layout {
    std::int32_t mode;
    std::int32_t bufferSize;
    std::int32_t activeSize;  // -1 keeps the whole buffer active
};

// What one step leaves behind, read the same way from both objects.
struct Trace {
    std::int32_t result = 0;
    std::int32_t failure = 0;
    std::int32_t error = 0;
    std::int32_t transfer = 0;
    std::int32_t readTransfer = 0;
    std::int32_t writeTransfer = 0;
    std::int32_t blockSize = 0;
    std::int32_t position = -1;  // -1 when not asked
    // Kept as raw bytes, so floating-point values are compared bit by bit. Compared as numbers, a
    // NaN would differ from itself.
    Bytes values;

    // A field added to Trace joins the comparison by itself, but it has to be filled in Observe to
    // mean anything.
    bool operator==(const Trace &) const = default;
};

// The values appear as a byte count only, so two traces that differ just in the bytes read have
// the same description.
std::string Describe(const Trace &trace) {
    std::ostringstream text;
    text << "result " << trace.result << ", failure " << trace.failure << "/" << trace.error
         << ", transfer " << trace.transfer << ", read " << trace.readTransfer << ", written "
         << trace.writeTransfer << ", block " << trace.blockSize << ", position " << trace.position
         << ", " << trace.values.size() << " value bytes";
    return text.str();
}

Trace Observe(Tresk &file, std::int32_t result, const void *values, std::size_t valueBytes,
              bool askPosition) {
    Trace trace;
    trace.result = result;
    // Failure and counters are read before the position is asked for, because a successful
    // GetPosition clears the failure that the step left behind.
    trace.failure = file.GetFailure();
    trace.error = file.GetError();
    trace.transfer = file.GetTransfer();
    trace.readTransfer = file.GetReadTransfer();
    trace.writeTransfer = file.GetWriteTransfer();
    trace.blockSize = file.GetBlockSize();
    if (askPosition) trace.position = file.GetPosition();
    const auto *bytes = static_cast<const std::uint8_t *>(values);
    // A step that failed or moved nothing records no values, which keeps the contents of its
    // buffer out of the comparison. Steps without values pass a null pointer and 0 bytes.
    trace.values.assign(bytes, bytes + (result > 0 ? valueBytes : 0));
    return trace;
}

// One step, given which side runs it: the typed inline form or the engine form.
struct Step {
    // 0 gets elements, 1 puts elements, 2 is UnGet, 3 GetBit, 4 PutBit, 5 SetPosition, 6 Flush, 7
    // GetText and 8 PutText.
    int kind;
    int width;  // 1, 2, 4, 4 (float) or 8
    bool isFloat;
    // Number of elements for kinds 0 and 1; UnGet derives the amount it asks for from it.
    std::int32_t count;
    // -1 stands for the current position in a transfer. SetPosition is given the same value, -1
    // included.
    std::int32_t position;
    // First byte of the pattern for a put, and the bits handed to PutBit.
    std::uint8_t seed;
    bool askPosition;
};

// The type picks the method at compile time. The branches for other types are discarded, which is
// needed because their pointer types would not match. T has to be one of the five listed.
template <typename T>
std::int32_t TypedGet(Tresk &file, T *values, std::int32_t count, std::int32_t position) {
    if constexpr (std::is_same_v<T, unsigned char>) return file.GetByte(values, count, position);
    if constexpr (std::is_same_v<T, std::int16_t>) return file.GetShort(values, count, position);
    if constexpr (std::is_same_v<T, std::int32_t>) return file.GetLong(values, count, position);
    if constexpr (std::is_same_v<T, float>) return file.GetFloat(values, count, position);
    if constexpr (std::is_same_v<T, double>) return file.GetDouble(values, count, position);
}

template <typename T>
std::int32_t TypedPut(Tresk &file, const T *values, std::int32_t count, std::int32_t position) {
    if constexpr (std::is_same_v<T, unsigned char>) return file.PutByte(values, count, position);
    if constexpr (std::is_same_v<T, std::int16_t>) return file.PutShort(values, count, position);
    if constexpr (std::is_same_v<T, std::int32_t>) return file.PutLong(values, count, position);
    if constexpr (std::is_same_v<T, float>) return file.PutFloat(values, count, position);
    if constexpr (std::is_same_v<T, double>) return file.PutDouble(values, count, position);
}

template <typename T>
Trace RunElements(Tresk &file, const Step &step, bool typed) {
    // At least one element, so that a count of 0 still comes with a real pointer. The elements
    // start as zeros on both sides.
    std::vector<T> values(static_cast<std::size_t>(std::max(step.count, 1)));
    const std::size_t bytes = values.size() * sizeof(T);
    if (step.kind == 0) {
        const std::int32_t result =
            typed ? TypedGet(file, values.data(), step.count, step.position)
                  : file.GetBinary(values.data(), step.count, sizeof(T), step.position);
        // Only elements that were really read count: if 5 shorts are asked for and 2 arrive, 4
        // bytes are compared.
        return Observe(file, result, values.data(), std::size_t(std::max(result, 0)) * sizeof(T),
                       step.askPosition);
    }
    auto *raw = reinterpret_cast<std::uint8_t *>(values.data());
    // Both sides build the same bytes from the seed, wrapping at 256: seed 250 gives 250, 253, 0,
    // 3. Float and double elements thus get arbitrary bit patterns, which must reach the file
    // unchanged.
    for (std::size_t i = 0; i < bytes; ++i)
        raw[i] = static_cast<std::uint8_t>(step.seed + 3 * i);
    const std::int32_t result =
        typed ? TypedPut(file, values.data(), step.count, step.position)
              : file.PutBinary(values.data(), step.count, sizeof(T), step.position);
    return Observe(file, result, nullptr, 0, step.askPosition);
}

Trace RunStep(Tresk &file, const Step &step, bool typed) {
    if (step.kind <= 1) {
        switch (step.width) {
            case 1:
                return RunElements<unsigned char>(file, step, typed);
            case 2:
                return RunElements<std::int16_t>(file, step, typed);
            case 4:
                return step.isFloat ? RunElements<float>(file, step, typed)
                                    : RunElements<std::int32_t>(file, step, typed);
            default:
                return RunElements<double>(file, step, typed);
        }
    }
    unsigned char bits = 0;
    char text[4] = {};
    const bool ask = step.askPosition;
    switch (step.kind) {
        case 2:
            return Observe(file, file.UnGet(step.count % 3 == 0 ? -1 : step.count), nullptr, 0,
                           ask);
        case 3:
            return Observe(file, file.GetBit(&bits, 3, -1), &bits, 1, ask);
        case 4:
            return Observe(file, file.PutBit(step.seed, 5, -1), nullptr, 0, ask);
        case 5:
            return Observe(file, file.SetPosition(step.position), nullptr, 0, ask);
        case 6:
            return Observe(file, file.Flush(), nullptr, 0, ask);
        case 7:
            return Observe(file, file.GetText(text, 3, -1, ZVX_TEXT_STRING), text, sizeof text,
                           ask);
        case 9:
            return Observe(file, file.Skip(step.count * 7 - 30), nullptr, 0, ask);
        case 10:
            return Observe(file, file.GetSize(), nullptr, 0, ask);
        default:
            return Observe(file, file.PutText("ab", -1, -1, ZVX_TEXT_PREFIXED), nullptr, 0, ask);
    }
}

Step RandomStep(std::mt19937 &random, std::int32_t fileSize) {
    std::uniform_int_distribution<int> percent(0, 99);
    const int roll = percent(random);
    Step step{};
    // Out of 100 rolls, 45 are gets, 33 puts, 5 UnGet, 4 GetBit, 3 PutBit, 5 SetPosition, 2 Flush,
    // 1 GetText and 2 PutText. Transfers dominate so that long runs of them occur.
    step.kind = roll < 45   ? 0
                : roll < 78 ? 1
                : roll < 83 ? 2
                : roll < 87 ? 3
                : roll < 90 ? 4
                : roll < 95 ? 5
                : roll < 97 ? 6
                : roll < 98 ? 7
                            : 8;
    // Width 4 is listed twice: index 2 stands for the 32-bit integer and index 3 for float.
    static constexpr int kWidths[] = {1, 2, 4, 4, 8};
    const int which = std::uniform_int_distribution<int>(0, 4)(random);
    step.width = kWidths[which];
    step.isFloat = which == 3;
    // Single elements are the common case; the rest are counts from 0 to 9, so empty transfers
    // occur too.
    step.count = percent(random) < 75 ? 1 : std::uniform_int_distribution<int>(0, 9)(random);
    // Mostly the current position, which lets transfers follow one another in the window. The
    // others may start exactly at the end of the file, where a get finds nothing and a put
    // appends.
    step.position =
        percent(random) < 85 ? -1 : std::uniform_int_distribution<int>(0, fileSize)(random);
    step.seed = static_cast<std::uint8_t>(random());
    step.askPosition = percent(random) < 20;
    return step;
}

// Two objects on two copies of a file: `typed` calls the typed forms on a file it opened, `engine`
// calls GetBinary and PutBinary on a file it opened or on a handle of the test's own, attached.
class TwinTransfers : public EngineTest, public ::testing::WithParamInterface<Layout> {
protected:
    // Runs the same 3000 steps, made by `next`, on both, and compares what each leaves, then the
    // files. Returns how many transfers at an explicit position met a loaded window.
    template <typename NextStep>
    int RunTwins(bool attached, unsigned seed, NextStep next) {
        const Layout layout = GetParam();
        const std::string typedPath = MakeFile("typed.bin", m_original);
        const std::string enginePath = MakeFile("engine.bin", m_original);
        Tresk typed;
        Tresk engine;
        InitializeAndOpen(typed, typedPath, layout.mode, layout.bufferSize);
        if (attached) {
            InitializeAndAttach(engine, enginePath, layout.mode, layout.bufferSize);
        } else {
            InitializeAndOpen(engine, enginePath, layout.mode, layout.bufferSize);
        }
        EXPECT_EQ(typed.SetActiveBufferSize(layout.activeSize), 0);
        EXPECT_EQ(engine.SetActiveBufferSize(layout.activeSize), 0);
        std::mt19937 random(seed);
        int inWindowSteps = 0;
        for (int i = 0; i < 3000; ++i) {
            const Step step = next(random, engine.GetSize());
            inWindowSteps += step.kind <= 1 && step.position >= 0 && typed.GetBlockSize() > 0;
            const Trace expected = RunStep(engine, step, false);
            const Trace actual = RunStep(typed, step, true);
            if (actual == expected) continue;
            ADD_FAILURE() << "step " << i << " kind " << step.kind << " width " << step.width
                          << " count " << step.count << " at " << step.position
                          << "\n  typed:  " << Describe(actual)
                          << "\n  engine: " << Describe(expected);
            return inWindowSteps;
        }
        EXPECT_EQ(typed.Flush(), engine.Flush());
        EXPECT_EQ(ReadWholeFile(typedPath), ReadWholeFile(enginePath));
        m_grown = ReadWholeFile(typedPath).size() > m_original.size();
        return inWindowSteps;
    }

    const Bytes m_original = PatternBytes(157);
    bool m_grown = false;
};

using EngineInlineTransfers = TwinTransfers;

TEST_P(EngineInlineTransfers, LeaveEverythingAsTheElementEnginesDo) {
    const Layout layout = GetParam();
    RunTwins(false, static_cast<unsigned>(layout.mode ^ layout.bufferSize ^ layout.activeSize),
             RandomStep);
    if (layout.mode & ZVX_MODE_WRITE) {
        EXPECT_TRUE(m_grown) << "nothing was appended";
    }
}

// Transfers at explicit positions, half of them, with moves and skips among them: one object on a
// file it opened (its moves ask the system nothing once they know the size, its transfers inside
// the window stay inline, its blocks move with no seek) against the element engines on a handle
// of the test's own, attached (moves that leave the window ask the system, every block is sought).
// Every result, counter and value, and the files, must stay the same.
using EnginePositionedTransfers = TwinTransfers;

Step RandomPositionedStep(std::mt19937 &random, std::int32_t fileSize) {
    Step step = RandomStep(random, fileSize);
    std::uniform_int_distribution<int> percent(0, 99);
    if (step.kind <= 1 && percent(random) < 50) {
        step.position = std::uniform_int_distribution<int>(0, fileSize)(random);
    }
    const int roll = percent(random);
    if (roll < 6) step.kind = 9;
    if (roll == 6) step.kind = 10;
    return step;
}

TEST_P(EnginePositionedTransfers, LeaveEverythingAsTheElementEnginesOnAnAttachedHandleDo) {
    const Layout layout = GetParam();
    const int inWindowSteps = RunTwins(
        true, static_cast<unsigned>(layout.mode * 31 + layout.bufferSize), RandomPositionedStep);
    EXPECT_GT(inWindowSteps, 100) << "few positioned transfers met a loaded window";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EnginePositionedTransfers,
    ::testing::Values(Layout{ZVX_MODE_RDWR_CLOSE, 16, -1}, Layout{ZVX_MODE_RDWR_CLOSE, 256, -1},
                      Layout{ZVX_MODE_RDWR_CLOSE, 64, 5},
                      Layout{ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND, 256, -1},
                      Layout{ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND, 64, 0},
                      Layout{ZVX_MODE_READ | ZVX_MODE_CLOSE, 256, -1},
                      Layout{ZVX_MODE_WRITE | ZVX_MODE_CLOSE | ZVX_MODE_BIGEND, 24, -1}));

// The layouts vary the byte order, the window and its active part, from the whole buffer down to 5
// and 0 bytes. The one-way modes still receive both gets and puts, so the results of the direction
// not opened are compared as well.
INSTANTIATE_TEST_SUITE_P(
    Layouts, EngineInlineTransfers,
    ::testing::Values(Layout{ZVX_MODE_RDWR_CLOSE, 16, -1}, Layout{ZVX_MODE_RDWR_CLOSE, 64, 5},
                      Layout{ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND, 16, -1},
                      Layout{ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND, 64, 0},
                      Layout{ZVX_MODE_READ | ZVX_MODE_CLOSE, 24, -1},
                      Layout{ZVX_MODE_WRITE | ZVX_MODE_CLOSE | ZVX_MODE_BIGEND, 24, -1}));

// A close whose write-back fails lets the file go but leaves the window's bytes where they were:
// the typed forms must not copy from or into that window any more.
using EngineInlineBinding = EngineTest;

TEST_F(EngineInlineBinding, TypedTransfersNeedABoundFileEvenWithBytesInTheWindow) {
    const std::string path = MakeFile("data.bin", PatternBytes(64));
    Tresk file;
    InitializeAndOpen(file, path);
    std::int32_t value = 0;
    ASSERT_EQ(file.GetLong(&value, 1, 0), 1);
    ASSERT_EQ(file.PutLong(&value, 1, -1), 1);
    {
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
        EXPECT_TRUE(FailedWith(file, file.Close(), ZVX_FAILURE_WRITE, ERROR_DISK_FULL));
    }
    EXPECT_TRUE(
        FailedWith(file, file.GetLong(&value, 1, -1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE));
    EXPECT_TRUE(
        FailedWith(file, file.PutLong(&value, 1, -1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE));
    double number = 0;
    EXPECT_TRUE(FailedWith(file, file.GetDouble(&number, 1, -1), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_HANDLE));
}

}  // namespace
