// Fixed-width elements on disk in both byte orders, and what a read does with a partial last
// element.
#include <algorithm>
#include <cstring>
#include <string>

#include "TypedTest.h"

namespace {

using namespace typed;

// Copies the raw memory of the value, so the result is in the machine's order: the float 1.0 gives
// 00 00 80 3F on a little-endian machine. `value` must have `size` readable bytes.
Bytes BytesOf(const void *value, std::size_t size) {
    const auto *bytes = static_cast<const std::uint8_t *>(value);
    return Bytes(bytes, bytes + size);
}

// Each element of `width` bytes reversed where it stands.
Bytes Reversed(Bytes bytes, std::size_t width) {
    // The vector is a copy, so the caller's bytes stay as they are. The condition leaves a partial
    // last element alone: 7 bytes of width 3 have bytes 0-2 and 3-5 reversed, and byte 6 stays.
    // The width must be at least 1, or the loop would not advance.
    for (std::size_t at = 0; at + width <= bytes.size(); at += width) {
        std::reverse(bytes.begin() + at, bytes.begin() + at + width);
    }
    return bytes;
}

// Writes through the typed wrapper of the width where there is one.
std::int32_t PutElements(Tresk &file, const Bytes &bytes, std::int32_t width) {
    // The count is in elements, not bytes: 4 bytes of width 2 are 2 elements. The position -1
    // stands for the current position, which is the start in a file just opened.
    const auto count = static_cast<std::int32_t>(bytes.size()) / width;
    switch (width) {
        case 1:
            return file.PutByte(bytes.data(), count, -1);
        case 2:
            return file.PutShort(reinterpret_cast<const std::int16_t *>(bytes.data()), count, -1);
        case 4:
            return file.PutFloat(reinterpret_cast<const float *>(bytes.data()), count, -1);
        case 8:
            return file.PutDouble(reinterpret_cast<const double *>(bytes.data()), count, -1);
        // Widths with no typed wrapper, such as 3, 16 or 257, hand their width over explicitly.
        default:
            return file.PutBinary(bytes.data(), count, width, -1);
    }
}

// Reads back through the typed allocating wrapper of the width where there is one.
std::int32_t GetElementsAlloc(Tresk &file, void **buffer, std::int32_t count, std::int32_t width) {
    // The position is 0 and not -1, so the read starts at the first element wherever the write
    // before it ended. The block put in `buffer` belongs to the caller, who releases it with
    // ::operator delete.
    switch (width) {
        case 1:
            return file.GetByteAlloc(reinterpret_cast<unsigned char **>(buffer), count, 0);
        case 2:
            return file.GetShortAlloc(reinterpret_cast<std::int16_t **>(buffer), count, 0);
        case 4:
            return file.GetFloatAlloc(reinterpret_cast<float **>(buffer), count, 0);
        case 8:
            return file.GetDoubleAlloc(reinterpret_cast<double **>(buffer), count, 0);
        default:
            return file.GetBinaryAlloc(buffer, count, width, 0);
    }
}

using EngineTypedElements = EngineTest;

// Writes the elements to an empty file, compares the file's bytes, then reads them back through
// the same object. Reading back must undo the reversal, so the result is in machine order in both
// modes.
TEST_F(EngineTypedElements, EachElementIsReversedWholeInBigEndianMode) {
    const float one = 1.0f;
    const double oneAndAHalf = 1.5;
    const struct {
        const char *name;
        std::int32_t width;
        Bytes elements;  // in the machine's order, which is little-endian
        // What the file holds in big-endian mode; in the other mode it holds `elements`. The last
        // two rows mark the limit of the reversal: an element of 256 bytes is still reversed, one
        // of 257 is stored as it stands.
        Bytes bigEndian;
    } cases[] = {
        {"bytes", 1, {0x01, 0x02, 0x03}, {0x01, 0x02, 0x03}},
        {"shorts", 2, {0x02, 0x01, 0x04, 0x03}, {0x01, 0x02, 0x03, 0x04}},
        {"float", 4, BytesOf(&one, 4), {0x3F, 0x80, 0x00, 0x00}},
        {"double", 8, BytesOf(&oneAndAHalf, 8), {0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {"3-byte elements",
         3,
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
         {0x03, 0x02, 0x01, 0x06, 0x05, 0x04}},
        {"16-byte elements", 16, PatternBytes(32), Reversed(PatternBytes(32), 16)},
        {"256-byte element", 256, PatternBytes(256), Reversed(PatternBytes(256), 256)},
        {"257-byte element", 257, PatternBytes(257), PatternBytes(257)},
    };
    for (const ByteOrder &order : kByteOrders) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << order.name << ", " << c.name);
            const std::string path = MakeFile("elements.bin", {});
            const auto count = static_cast<std::int32_t>(c.elements.size()) / c.width;
            Tresk file;
            InitializeAndOpen(file, path, ModeFor(order.bigEndian));
            // A separate copy is passed in, so a reversal done in the caller's own memory would
            // show as a difference from the table.
            const Bytes caller = c.elements;
            EXPECT_EQ(PutElements(file, caller, c.width), count);
            EXPECT_EQ(caller, c.elements) << "the caller's elements are left as they are";
            // The file is read by its path next, past the object's buffer, so the elements have to
            // be flushed first.
            ASSERT_EQ(file.Flush(), 0);
            EXPECT_EQ(ReadWholeFile(path), order.bigEndian ? c.bigEndian : c.elements);

            void *back = nullptr;
            // This has to be an ASSERT: the next line copies from `back`, which holds the elements
            // only if the full count was read.
            ASSERT_EQ(GetElementsAlloc(file, &back, count, c.width), count);
            EXPECT_EQ(BytesOf(back, c.elements.size()), c.elements) << "read back";
            ::operator delete(back);
        }
    }
}

// The whole elements count and are converted; the bytes of a partial last element stay unread
// in the file and stand unconverted behind them in the destination.
TEST_F(EngineTypedElements, APartialLastElementIsGivenBackAndNotCounted) {
    // Fills the destination beforehand, so that bytes the read did not touch can be told from
    // bytes it delivered.
    constexpr std::uint8_t kUnwritten = 0xEE;
    const struct {
        std::int32_t width;
        std::int32_t fileSize;
        // `count` is what the read asks for and `whole` what it must return. In the first row, 5
        // bytes hold 2 whole elements of width 2 out of the 3 asked for, with 1 byte left over.
        std::int32_t count;
        std::int32_t whole;
    } cases[] = {
        {2, 5, 3, 2}, {8, 10, 2, 1}, {3, 7, 5, 2}, {4, 3, 1, 0}, {300, 301, 2, 1},
    };
    for (const ByteOrder &order : kByteOrders) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << order.name << ", width " << c.width << ", file "
                                              << c.fileSize << ", count " << c.count);
            const Bytes original = PatternBytes(static_cast<std::size_t>(c.fileSize));
            Tresk file;
            InitializeAndOpen(file, MakeFile("elements.bin", original), ModeFor(order.bigEndian));
            Bytes destination(static_cast<std::size_t>(c.count * c.width), kUnwritten);
            EXPECT_EQ(file.GetBinary(destination.data(), c.count, c.width, 0), c.whole);
            EXPECT_TRUE(Clean(file));
            const std::int32_t wholeBytes = c.whole * c.width;
            // The position stops behind the whole elements, at 4 in the first row, so the leftover
            // byte is still there for the next read. The transfer is counted in bytes too, unlike
            // the returned element count.
            EXPECT_EQ(file.GetPosition(), wholeBytes);
            EXPECT_EQ(file.GetTransfer(), wholeBytes);
            EXPECT_TRUE(
                FailedWith(file, file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS))
                << "a read whose last element was given back is no read to roll back";

            // Built in three parts: whole elements, the raw leftover bytes, then untouched filler.
            // For the first row in big-endian mode, file bytes b0 to b4 give b1 b0 b3 b2 b4 EE.
            Bytes expected(original.begin(), original.begin() + wholeBytes);
            // The row of width 300 is above the limit, so its whole element is expected unreversed
            // in both modes.
            if (order.bigEndian && c.width <= Tresk::kWidestReversedElement) {
                expected = Reversed(expected, static_cast<std::size_t>(c.width));
            }
            expected.insert(expected.end(), original.begin() + wholeBytes, original.end());
            expected.resize(destination.size(), kUnwritten);
            EXPECT_EQ(destination, expected);
        }
    }
}

// Reads one element of `width` bytes at the current position with the typed call of that width
// into `value`, a variable of that width.
std::int32_t GetOne(Tresk &file, void *value, std::int32_t width) {
    switch (width) {
        case 2:
            return file.GetShort(static_cast<std::int16_t *>(value), 1, -1);
        case 4:
            return file.GetLong(static_cast<std::int32_t *>(value), 1, -1);
        default:
            return file.GetDouble(static_cast<double *>(value), 1, -1);
    }
}

// A one-element typed read that meets a partial element, after whole ones read inline, leaves
// the partial bytes at the start of the caller's variable and its other bytes as they were.
TEST_F(EngineTypedElements, AOneElementReadLeavesAPartialElementInTheCallersVariable) {
    constexpr std::uint8_t kUnwritten = 0xEE;
    for (const ByteOrder &order : kByteOrders) {
        for (const std::int32_t width : {2, 4, 8}) {
            SCOPED_TRACE(::testing::Message() << order.name << ", width " << width);
            const std::int32_t partial = width - 1;
            const Bytes original = PatternBytes(static_cast<std::size_t>(2 * width + partial));
            Tresk file;
            InitializeAndOpen(file, MakeFile("elements.bin", original), ModeFor(order.bigEndian));
            std::uint8_t value[8];
            for (std::int32_t whole = 0; whole < 2; ++whole) {
                ASSERT_EQ(GetOne(file, value, width), 1);
            }

            std::memset(value, kUnwritten, sizeof value);
            EXPECT_EQ(GetOne(file, value, width), 0);
            EXPECT_TRUE(Clean(file));
            EXPECT_EQ(file.GetPosition(), 2 * width);
            Bytes expected(original.end() - partial, original.end());
            expected.resize(static_cast<std::size_t>(width), kUnwritten);
            EXPECT_EQ(BytesOf(value, static_cast<std::size_t>(width)), expected);
        }
    }
}

// Neither case has the 4 bytes of one element at its position: the first has none left, the second
// has 3. Both count as a clean read of 0 elements, not as a failure.
TEST_F(EngineTypedElements, AnAllocatingReadThatReadsNothingLeavesTheCallersBuffer) {
    const struct {
        const char *name;
        Bytes stored;
        std::int32_t position;
    } cases[] = {
        {"at the end", PatternBytes(8), 8},
        {"before a partial element", PatternBytes(3), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        InitializeAndOpen(file, MakeFile("elements.bin", c.stored));
        std::int32_t values[2] = {};
        // The pointer starts at a local array, so a block allocated and stored here would show as
        // a changed address.
        std::int32_t *buffer = values;
        EXPECT_EQ(file.GetLongAlloc(&buffer, 2, c.position), 0);
        EXPECT_EQ(buffer, values);
        EXPECT_TRUE(Clean(file));
        // The 3 bytes of the partial element are not consumed.
        EXPECT_EQ(file.GetPosition(), c.position);
    }
}

}  // namespace
