// Texts read straight from the window against readers built from element reads and UnGet.
// Terminated texts: a unit-by-unit reader, on random files of text units, zeros, line feeds and
// carriage returns. Prefixed and fixed-length texts: a count, then the units in one element read,
// on random files of counts (damaged ones too) and units. Every result, text, position, counter
// and window size must be the same, whatever the window size, byte order, format, starting point
// and end of file; texts that end in the window are read from it, the others as before.
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "TypedTest.h"

namespace {

using namespace typed;

struct Read {
    std::int32_t result = 0;
    std::u16string text;
};

// One unit at the current position: 1, 0 at the end of the file, or a failure.
std::int32_t TakeUnit(Tresk &file, int width, unsigned &unit) {
    if (width == 1) {
        unsigned char byte = 0;
        const std::int32_t taken = file.GetBinary(&byte, 1, 1, -1);
        unit = byte;
        return taken;
    }
    std::uint16_t wide = 0;
    const std::int32_t taken = file.GetBinary(&wide, 1, 2, -1);
    unit = wide;
    return taken;
}

std::int32_t ConsumeZeroUnit(Tresk &file, int width) {
    unsigned next = 0;
    const std::int32_t taken = TakeUnit(file, width, next);
    if (taken <= 0 || next == 0) return taken;
    const std::int32_t givenBack = file.UnGet(-1);
    return givenBack < 0 ? givenBack : 0;
}

// The terminated text read one unit at a time, giving back what does not belong to it.
Read ReadByUnits(TreskProbe &file, int width, std::int32_t format, std::int32_t count) {
    const bool zeroEnds = (format & ZVX_TEXT_NULLTERM) != 0;
    const bool lineBreakEnds = (format & ZVX_TEXT_CRLFTERM) != 0;
    std::u16string kept;
    std::int32_t taken = 0;
    unsigned unit = 0;
    std::int32_t status = TakeUnit(file, width, unit);
    if (status <= 0) return {status, {}};
    for (;;) {
        ++taken;
        if (unit == 0 && zeroEnds) break;
        kept.push_back(static_cast<char16_t>(unit));
        if (lineBreakEnds && unit == 0x0A) {
            if (zeroEnds) status = ConsumeZeroUnit(file, width);
            break;
        }
        if (lineBreakEnds && unit == 0x0D) {
            unsigned next = 0;
            status = TakeUnit(file, width, next);
            if (status <= 0) break;
            if (next == 0x0A) {
                if (zeroEnds) status = ConsumeZeroUnit(file, width);
            } else if (!(zeroEnds && next == 0)) {
                status = file.UnGet(-1);
            }
            break;
        }
        status = TakeUnit(file, width, unit);
        if (status < 0) return {status, {}};
        if (status == 0) {
            ++taken;
            break;
        }
    }
    if (status < 0) return {status, {}};
    const std::int32_t length = taken - 1;
    const std::int32_t returned = count > 0 ? std::min(count, length) : length;
    return {returned + 1, kept.substr(0, static_cast<std::size_t>(returned))};
}

// The text through the engine's own reader, allocated or into a buffer of the caller's.
Read ReadAsText(Tresk &file, int width, std::int32_t format, std::int32_t count, bool allocate) {
    Read read;
    if (width == 1) {
        char given[512] = {};
        char *text = allocate ? nullptr : given;
        read.result = file.GetTextAlloc(&text, count, -1, format);
        if (read.result > 0) {
            for (std::int32_t i = 0; i + 1 < read.result; ++i)
                read.text.push_back(static_cast<unsigned char>(text[i]));
        }
        if (allocate) ::operator delete(text);
    } else {
        char16_t given[512] = {};
        char16_t *text = allocate ? nullptr : given;
        read.result = file.GetUnicodeTextAlloc(&text, count, -1, format);
        if (read.result > 0) read.text.assign(text, static_cast<std::size_t>(read.result - 1));
        if (allocate) ::operator delete(text);
    }
    return read;
}

struct State {
    std::int32_t failure, error, position, readTransfer, blockSize;
    bool operator==(const State &) const = default;
};

State StateOf(Tresk &file) {
    const std::int32_t failure = file.GetFailure();
    const std::int32_t error = file.GetError();
    return {failure, error, file.GetPosition(), file.GetReadTransfer(), file.GetBlockSize()};
}

// Units that end texts or look like they might in the other byte order, and plain letters.
Bytes RandomText(std::mt19937 &random, int width) {
    static constexpr char16_t kUnits[] = {u'a', u'b', u'c', u'd', 0x0A, 0x0D, 0, 0x0A0D, 0x0D00};
    const int units = std::uniform_int_distribution<int>(0, 60)(random);
    std::u16string text;
    for (int i = 0; i < units; ++i)
        text.push_back(kUnits[std::uniform_int_distribution<std::size_t>(0, 8)(random)]);
    Bytes bytes = UnitBytes(text, width, false);
    if (width == 2 && random() % 4 == 0) bytes.push_back('a');  // half a unit at the end
    return bytes;
}

struct Window {
    std::int32_t bufferSize;
    std::int32_t active;
};

// One way of storing texts and reading them back.
struct Layout {
    bool bigEndian;
    int width;
    std::int32_t format;
    Window window;
};

using Model = Read (*)(TreskProbe &file, int width, std::int32_t format, std::int32_t count);

class EngineTypedLineWindow : public EngineTest {
protected:
    // Opens the bytes twice with the layout's window, moves both to `start`, then reads up to
    // `steps` texts from both, the engine's reader on one and the model on the other, until the
    // end of the file or a failure; `nextCount` gives each read's NumberOfCharacters. Every
    // result, text and state must agree. Returns the texts read.
    template <typename NextCount>
    int CompareReads(const Bytes &bytes, const Layout &layout, std::int32_t start, int steps,
                     Model model, NextCount nextCount, std::mt19937 &random) {
        Tresk engine;
        TreskProbe reference;
        const std::int32_t mode = ModeFor(layout.bigEndian);
        InitializeAndOpen(engine, MakeFile("engine.bin", bytes), mode, layout.window.bufferSize);
        InitializeAndOpen(reference, MakeFile("reference.bin", bytes), mode,
                          layout.window.bufferSize);
        EXPECT_EQ(engine.SetActiveBufferSize(layout.window.active), 0);
        EXPECT_EQ(reference.SetActiveBufferSize(layout.window.active), 0);
        EXPECT_EQ(engine.SetPosition(start), reference.SetPosition(start));
        int texts = 0;
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE(::testing::Message() << "step " << step);
            const std::int32_t count = nextCount();
            const bool allocate = random() % 2 == 0;
            const std::int32_t begin = engine.GetPosition();
            const Read expected = model(reference, layout.width, layout.format, count);
            const State expectedState = StateOf(reference);
            const Read actual = ReadAsText(engine, layout.width, layout.format, count, allocate);
            const State actualState = StateOf(engine);
            EXPECT_EQ(actual.result, expected.result);
            EXPECT_EQ(actual.text, expected.text);
            EXPECT_EQ(actualState, expectedState);
            if (actual.result >= 0) {
                EXPECT_EQ(engine.GetTransfer(), actualState.position - begin);
            }
            ++texts;
            if (actual.result <= 0 || ::testing::Test::HasFailure()) break;
        }
        return texts;
    }

    // Runs the trial on every layout of both byte orders, both widths and the formats and windows
    // given, until one fails.
    template <typename Trial>
    static void ForEachLayout(std::initializer_list<std::int32_t> formats,
                              std::initializer_list<Window> windows, Trial trial) {
        for (const ByteOrder &order : kByteOrders) {
            for (const int width : {1, 2}) {
                for (const std::int32_t format : formats) {
                    for (const Window &window : windows) {
                        SCOPED_TRACE(::testing::Message()
                                     << order.name << ", width " << width << ", format " << format
                                     << ", window " << window.bufferSize << "/" << window.active);
                        trial(Layout{order.bigEndian, width, format, window});
                        if (::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
};

TEST_F(EngineTypedLineWindow, ReadsAsTheUnitByUnitReaderDoes) {
    std::mt19937 random(1234);
    int texts = 0;
    ForEachLayout(
        {ZVX_TEXT_NULLTERM, ZVX_TEXT_CRLFTERM, ZVX_TEXT_NULLTERM | ZVX_TEXT_CRLFTERM},
        {{16, -1}, {16, 7}, {16, 3}, {16, 1}, {16, 0}, {64, -1}}, [&](const Layout &layout) {
            for (int trial = 0; trial < 8; ++trial) {
                const Bytes bytes = RandomText(random, layout.width);
                const auto start = static_cast<std::int32_t>(random() % (bytes.size() + 1));
                texts += CompareReads(
                    bytes, layout, start, 80, ReadByUnits,
                    [&] {
                        return random() % 5 == 0 ? -1 : static_cast<std::int32_t>(random() % 4) + 1;
                    },
                    random);
            }
        });
    EXPECT_GT(texts, 2500) << "the files held few texts";
}

// A prefixed (format 0) or fixed-length (format 4) text: the count, then the units that the file
// still holds, in one element read.
Read ReadByElements(TreskProbe &file, int width, std::int32_t format, std::int32_t count) {
    std::int32_t units = count;
    if (format == ZVX_TEXT_PREFIXED) {
        const std::int32_t read = file.GetBinary(&units, 1, 4, -1);
        if (read <= 0) return {read, {}};
        if (units < 0) return {file.MapError(-1, 13), {}};
        if (units == 0) return {1, {}};
    }
    const std::int32_t wanted = std::min(units, (file.GetSize() - file.GetPosition()) / width);
    std::vector<std::uint16_t> stored(static_cast<std::size_t>(std::max(wanted, 1)));
    const std::int32_t read = wanted > 0 ? file.GetBinary(stored.data(), wanted, width, -1) : 0;
    if (read < 0) return {read, {}};
    if (format == ZVX_TEXT_PREFIXED && read < units) {
        return {file.MapError(-1, 13), {}};
    }
    if (read == 0) return {0, {}};
    const std::int32_t kept =
        format == ZVX_TEXT_PREFIXED && count > 0 ? std::min(count, read) : read;
    Read result{kept + 1, {}};
    const auto *bytes = reinterpret_cast<const unsigned char *>(stored.data());
    for (std::int32_t i = 0; i < kept; ++i) {
        result.text.push_back(width == 1 ? bytes[i] : static_cast<char16_t>(stored[i]));
    }
    return result;
}

// Counts, mostly fitting the units that follow, sometimes negative or far too large.
Bytes RandomRecords(std::mt19937 &random, int width, bool bigEndian) {
    Bytes bytes;
    const int records = std::uniform_int_distribution<int>(0, 8)(random);
    for (int r = 0; r < records; ++r) {
        const int roll = std::uniform_int_distribution<int>(0, 19)(random);
        const std::int32_t count = roll == 0 ? -2 : roll == 1 ? 5000 : roll % 9;
        const Bytes prefix = CountBytes(count, bigEndian);
        bytes.insert(bytes.end(), prefix.begin(), prefix.end());
        std::u16string units;
        for (int i = 0; i < std::max(count, 0) && i < 12; ++i)
            units.push_back(static_cast<char16_t>(u'a' + i + (width == 2 ? 0x100 * i : 0)));
        const Bytes stored = UnitBytes(units, width, bigEndian);
        bytes.insert(bytes.end(), stored.begin(), stored.end());
    }
    if (random() % 3 == 0) bytes.push_back('z');
    return bytes;
}

TEST_F(EngineTypedLineWindow, CountedTextsReadAsTheirElementReadsDo) {
    std::mt19937 random(4321);
    int texts = 0;
    ForEachLayout({ZVX_TEXT_PREFIXED, ZVX_TEXT_STRING}, {{16, -1}, {16, 5}, {16, 0}, {64, -1}},
                  [&](const Layout &layout) {
                      for (int trial = 0; trial < 8; ++trial) {
                          const Bytes bytes = RandomRecords(random, layout.width, layout.bigEndian);
                          const auto start = static_cast<std::int32_t>(
                              random() % 3 == 0 ? random() % (bytes.size() + 1) : 0);
                          texts += CompareReads(
                              bytes, layout, start, 40, ReadByElements,
                              [&] {
                                  return layout.format == ZVX_TEXT_PREFIXED && random() % 3 == 0
                                             ? -1
                                             : static_cast<std::int32_t>(random() % 9) + 1;
                              },
                              random);
                      }
                  });
    EXPECT_GT(texts, 300) << "the files held few texts";
}

}  // namespace
