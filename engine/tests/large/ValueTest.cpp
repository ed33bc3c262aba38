// Values far into large files: read and written at the current position after a 64-bit move,
// told apart from the values 2^32 bytes lower, straddling 2^31 and 2^32, given back in part at
// the end, and a walk of 10 GiB.
#include <cstring>
#include <functional>
#include <vector>

#include "LargeFileTest.h"

namespace {

using LargeValues = LargeFileTest;

// Reverses the whole buffer, so it gives the other byte order for a single value only; several
// values together would also change places.
Bytes Reversed(Bytes bytes) { return Bytes(bytes.rbegin(), bytes.rend()); }

// Appends the parts in the order given; an empty part adds nothing.
Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes &part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// What the untouched bytes on either side of a written value must still read as.
const Bytes kFourZeros(4, 0);

// A read of elements at the cursor that hands their bytes out as the machine holds them.
using ElementRead = std::function<std::int32_t(Tresk &, unsigned char *, std::int32_t)>;

// Turns a typed getter such as GetLong into the untyped form above, so that reads of different
// element types fit in one table. Element is deduced from the getter's signature.
template <typename Element>
ElementRead ElementsBy(std::int32_t (Tresk::*get)(Element *, std::int32_t, std::int32_t)) {
    // The member pointer is captured by value, because the returned function outlives this call.
    return [get](Tresk &file, unsigned char *out, std::int32_t count) {
        // The getter needs storage aligned for Element, which a plain byte buffer does not
        // promise. The elements start as zero, so after a short read the rest of the output is
        // zeros.
        std::vector<Element> elements(static_cast<std::size_t>(count));
        const std::int32_t result = (file.*get)(elements.data(), count, -1);
        // Copies all count elements whatever the result was, so `out` must have room for count
        // times the element size.
        std::memcpy(out, elements.data(), elements.size() * sizeof(Element));
        return result;
    };
}

TEST_P(LargeValues, ValueAtFiveGiBIsReadAndWrittenBackInBothByteOrders) {
    constexpr std::int64_t kAt = 5 * kGiB;
    constexpr std::int32_t kStored = 0x11223344;
    constexpr std::int32_t kWritten = 0x55667788;
    const struct {
        const char *order;
        std::int32_t mode;
        bool reversed;
    } orders[] = {
        {"little-endian", ZVX_MODE_RDWR_CLOSE, false},
        {"big-endian", ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND, true},
    };
    for (const auto &order : orders) {
        SCOPED_TRACE(order.order);
        // The expected bytes are built without the object under test: 0x55667788 becomes 88 77 66
        // 55 for little-endian and 55 66 77 88 for big-endian.
        const auto stored = [&](std::int32_t value) {
            return order.reversed ? Reversed(BytesOf(value)) : BytesOf(value);
        };
        const auto big = MakeFile(6 * kGiB);
        ASSERT_TRUE(big);
        ASSERT_TRUE(big->Write(kAt, stored(kStored)));
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big, order.mode));

        ASSERT_EQ(file.SetPosition64(kAt), 0);
        std::int32_t value = 0;
        EXPECT_EQ(file.GetLong(&value, 1, -1), 1);
        EXPECT_EQ(value, kStored);
        EXPECT_EQ(file.GetPosition64(), kAt + 4);

        // The read has moved the position on by 4, so it is set back to write over the same value.
        ASSERT_EQ(file.SetPosition64(kAt), 0);
        EXPECT_EQ(file.PutLong(&kWritten, 1, -1), 1);
        EXPECT_EQ(file.GetPosition64(), kAt + 4);
        EXPECT_TRUE(Clean(file));
        ASSERT_EQ(file.Close(), 0);
        // Twelve bytes from kAt - 4 take in both neighbours, so a write that is too wide or
        // slightly displaced shows up too.
        EXPECT_EQ(big->Read(kAt - 4, 12), Joined({kFourZeros, stored(kWritten), kFourZeros}));
        EXPECT_EQ(big->Size(), 6 * kGiB);
    }
}

// Every way to reach the value at 2^32 + 4 finds it, not the one at 4: a path that keeps only the
// low 32 bits of an offset lands on the other.
TEST_P(LargeValues, ValueAtTwoTo32Plus4IsNotTheOneAt4) {
    constexpr std::int64_t kHigh = k2To32 + 4;
    constexpr std::int32_t kLowValue = 0x0A0B0C0D;
    constexpr std::int32_t kHighValue = 0x01020304;
    constexpr std::int64_t kSize = k2To32 + 64;
    // Gives -1 when the move or the read fails. Neither stored value is -1, so a failure cannot
    // pass for a hit.
    const auto longAt = [](Tresk &file, std::int64_t at) {
        std::int32_t value = 0;
        if (file.SetPosition64(at) != 0 || file.GetLong(&value, 1, -1) != 1) return -1;
        return value;
    };
    // The lambdas capture the locals of this test by reference and therefore must not be kept
    // beyond it.
    const struct {
        const char *path;
        std::function<std::int32_t(Tresk &)> read;
        std::int32_t expected;
    } paths[] = {
        {"SetPosition64 and GetLong", [&](Tresk &f) { return longAt(f, kHigh); }, kHighValue},
        {"the low one after the high one",
         [&](Tresk &f) { return longAt(f, kHigh) == kHighValue ? longAt(f, 4) : -1; }, kLowValue},
        {"the high one after the low one",
         [&](Tresk &f) { return longAt(f, 4) == kLowValue ? longAt(f, kHigh) : -1; },
         kHighValue},
        {"Skip64 forwards from 4",
         [&](Tresk &f) {
             std::int32_t value = 0;
             // Skip64 returns the distance moved, and 4 + 2^32 is exactly kHigh.
             if (f.SetPosition64(4) != 0 || f.Skip64(k2To32) != k2To32) return -1;
             return f.GetLong(&value, 1, -1) == 1 ? value : -1;
         },
         kHighValue},
        {"Skip64 backwards from the end",
         [&](Tresk &f) {
             std::int32_t value = 0;
             // The position -1 is the end. The way back to the value is 60 bytes, and the result
             // is that distance as a positive number although the skip goes backwards.
             if (f.SetPosition64(-1) != 0 || f.Skip64(-(kSize - kHigh)) != kSize - kHigh) return -1;
             return f.GetLong(&value, 1, -1) == 1 ? value : -1;
         },
         kHighValue},
        {"GetBlock",
         [&](Tresk &f) {
             unsigned char *block = nullptr;
             std::int32_t value = 0;
             if (f.SetPosition64(kHigh) != 0 || f.GetBlock(&block, 4) != 4) return -1;
             // The block is a plain byte pointer with no promise of alignment, so the value is
             // copied out rather than read through a cast.
             std::memcpy(&value, block, 4);
             return value;
         },
         kHighValue},
        {"FindLong64 near 2^32",
         [&](Tresk &f) {
             // The search only confirms the offset; longAt then moves there itself, since finding
             // a value does not move the position.
             return f.FindLong64(&kHighValue, 1, k2To32, 64, 0) == kHigh ? longAt(f, kHigh) : -1;
         },
         kHighValue},
    };
    const auto big = MakeFile(kSize);
    ASSERT_TRUE(big);
    ASSERT_TRUE(big->Write(4, BytesOf(kLowValue)));
    ASSERT_TRUE(big->Write(kHigh, BytesOf(kHighValue)));
    for (const auto &path : paths) {
        SCOPED_TRACE(path.path);
        // A new object for every path, so that none of them can profit from a position or data
        // left by the one before.
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        EXPECT_EQ(path.read(file), path.expected);
        EXPECT_TRUE(Clean(file));
    }

    // The same mistake in a write would hit the value at 4, so both places are read back after the
    // close.
    Tresk file;
    ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
    constexpr std::int32_t kWritten = 0x7F6E5D4C;
    ASSERT_EQ(file.SetPosition64(kHigh), 0);
    EXPECT_EQ(file.PutLong(&kWritten, 1, -1), 1);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(big->Read(4, 4), BytesOf(kLowValue)) << "the low value is left alone";
    EXPECT_EQ(big->Read(kHigh, 4), BytesOf(kWritten));
}

// One read at the cursor takes elements on both sides of 2^31 and of 2^32, also where the read
// crosses the end of the window there.
TEST_P(LargeValues, ValuesStraddlingTwoTo31AndTwoTo32AreReadInOneCall) {
    // The reads below stay within these 32 bytes. Outside them the file is zeros, which would hide
    // a shifted read.
    constexpr std::int64_t kAround = 16;  // the pattern runs 16 bytes to either side of each mark
    constexpr std::int32_t kBuffer = 16384;
    // In the row with 4 longs the window ends at 2^31 - 4 and the read starts at 2^31 - 12: two
    // longs come from the window, two from beyond it, and the last one starts at 2^31. The second
    // of the 3 doubles runs from 2^32 - 4 to 2^32 + 4.
    const struct {
        const char *what;
        std::int64_t windowAt;  // where the window starts: at the read, or before it
        std::int64_t readAt;
        ElementRead read;
        std::int32_t elements;
        std::int32_t elementSize;
    } reads[] = {
        {"8 longs across 2^31", k2To31 - 16, k2To31 - 16, ElementsBy(&Tresk::GetLong), 8, 4},
        {"3 doubles across 2^32", k2To32 - 12, k2To32 - 12, ElementsBy(&Tresk::GetDouble), 3, 8},
        {"4 elements of 7 bytes across 2^31", k2To31 - 14, k2To31 - 14,
         [](Tresk &f, unsigned char *out, std::int32_t count) {
             return f.GetBinary(out, count, 7, -1);
         },
         4, 7},
        {"4 longs across the window's end and 2^31", k2To31 - 4 - kBuffer, k2To31 - 12,
         ElementsBy(&Tresk::GetLong), 4, 4},
        {"8 shorts across the window's end and 2^32", k2To32 - 2 - kBuffer, k2To32 - 6,
         ElementsBy(&Tresk::GetShort), 8, 2},
    };
    const auto big = MakeFile(k2To32 + kMiB);
    ASSERT_TRUE(big);
    const Bytes pattern = PatternBytes(2 * kAround);
    ASSERT_TRUE(big->Write(k2To31 - kAround, pattern));
    ASSERT_TRUE(big->Write(k2To32 - kAround, pattern));
    for (const auto &r : reads) {
        SCOPED_TRACE(r.what);
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big, ZVX_MODE_RDWR_CLOSE, kBuffer));
        ASSERT_EQ(file.SetPosition64(r.windowAt), 0);
        // Reading up to the read position first places the window at windowAt: 16376 bytes for the
        // longs, which leaves 8 bytes of the 16384 in the window. Where both offsets are equal
        // there is no lead, and the tested read starts the window itself.
        Bytes lead(static_cast<std::size_t>(r.readAt - r.windowAt));
        if (!lead.empty()) {
            ASSERT_EQ(file.GetByte(lead.data(), static_cast<std::int32_t>(lead.size()), -1),
                      static_cast<std::int32_t>(lead.size()));
        }
        Bytes got(static_cast<std::size_t>(r.elements * r.elementSize));
        EXPECT_EQ(r.read(file, got.data(), r.elements), r.elements);
        EXPECT_TRUE(Clean(file));
        // Compared with the bytes read through the file helper, not with a second read by the
        // object.
        EXPECT_EQ(got, big->Read(r.readAt, got.size()));
        EXPECT_EQ(file.GetPosition64(), r.readAt + std::int64_t{r.elements} * r.elementSize);
    }
}

// A read at the cursor that meets the end of the file inside an element gives the partial
// element back and leaves the position after the whole ones, below 2^31 and far above it.
TEST_P(LargeValues, ReadAtTheEndGivesThePartialElementBack) {
    const std::int64_t ends[] = {k2To31 - 2, 5 * kGiB + 6};
    for (const std::int64_t end : ends) {
        SCOPED_TRACE(end);
        const auto big = MakeFile(end);
        ASSERT_TRUE(big);
        // Six bytes hold one whole long and half of another. For the first end, the two longs
        // asked for would reach exactly 2^31.
        const std::int64_t at = end - 6;
        ASSERT_TRUE(big->Write(at, PatternBytes(6)));
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        ASSERT_EQ(file.SetPosition64(at), 0);
        std::int32_t values[2] = {};
        // The half element is not counted and is no failure, as the check after it confirms.
        EXPECT_EQ(file.GetLong(values, 2, -1), 1);
        EXPECT_TRUE(Clean(file));
        EXPECT_EQ(BytesOf(values[0]), big->Read(at, 4));
        // The two bytes left over stay unread in front of the position.
        EXPECT_EQ(file.GetPosition64(), at + 4);
    }
}

TEST_P(LargeValues, WalkOfTenGiBByGetLongAndSkip64) {
    constexpr std::int32_t kRecords = 10240;
    constexpr std::int64_t kRecordSize = kMiB;
    const auto valueOf = [](std::int32_t record) {
        // The multiplication is unsigned because it wraps, which would be undefined for signed
        // values. The final | 1 keeps a value from being 0, which is what a hole reads as: record
        // 0 gives 1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(record) * 2654435761u) | 1;
    };
    // kRecordSize is a 64-bit value, so the product of 10 GiB does not overflow.
    const auto big = MakeFile(kRecords * kRecordSize);
    ASSERT_TRUE(big);
    for (std::int32_t record = 0; record < kRecords; ++record) {
        ASSERT_TRUE(big->Write(record * kRecordSize, BytesOf(valueOf(record))));
    }
    Tresk file;
    ASSERT_NO_FATAL_FAILURE(Bind(file, *big, ZVX_MODE_READ | ZVX_MODE_CLOSE));
    for (std::int32_t record = 0; record < kRecords; ++record) {
        std::int32_t value = 0;
        ASSERT_EQ(file.GetLong(&value, 1, -1), 1) << "record " << record;
        ASSERT_EQ(value, valueOf(record)) << "record " << record;
        // The read takes 4 bytes and the skip the other 1048572 of the record. The position is
        // never set outright, so an error in any step would show in the next value.
        ASSERT_EQ(file.Skip64(kRecordSize - 4), kRecordSize - 4) << "record " << record;
    }
    EXPECT_EQ(file.GetPosition64(), kRecords * kRecordSize);
    // Skip64 returns what it really moved, which is nothing at the end.
    EXPECT_EQ(file.Skip64(1), 0) << "clamped at the end";
    std::int32_t value = 0;
    // A read at the end gives 0 elements and, as the next check shows, leaves no failure behind.
    EXPECT_EQ(file.GetLong(&value, 1, -1), 0);
    EXPECT_TRUE(Clean(file));
}

INSTANTIATE_ON_BOTH_BACKINGS(LargeValues);

}  // namespace
