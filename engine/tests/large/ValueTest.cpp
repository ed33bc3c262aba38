// Values far into large files: read and written at the current position after a 64-bit move,
// told apart from the values 2^32 bytes lower, straddling 2^31 and 2^32, a walk of 10 GiB, a
// write that takes the file past 2^31, and handles attached where they stand.
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LargeFileTest.h"

namespace {

using LargeValues = LargeFileTest;

// The four bytes of a 32-bit value as this machine stores it.
Bytes BytesOf(std::int32_t value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

Bytes Reversed(Bytes bytes) { return Bytes(bytes.rbegin(), bytes.rend()); }

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes &part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

const Bytes kFourZeros(4, 0);

// A read of elements at the cursor that hands their bytes out as the machine holds them.
using ElementRead = std::function<std::int32_t(Tresk &, unsigned char *, std::int32_t)>;

template <typename Element>
ElementRead ElementsBy(std::int32_t (Tresk::*get)(Element *, std::int32_t, std::int32_t)) {
    return [get](Tresk &file, unsigned char *out, std::int32_t count) {
        std::vector<Element> elements(static_cast<std::size_t>(count));
        const std::int32_t result = (file.*get)(elements.data(), count, -1);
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

        ASSERT_EQ(file.SetPosition64(kAt), 0);
        EXPECT_EQ(file.PutLong(&kWritten, 1, -1), 1);
        EXPECT_EQ(file.GetPosition64(), kAt + 4);
        EXPECT_TRUE(Clean(file));
        ASSERT_EQ(file.Close(), 0);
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
    const auto longAt = [](Tresk &file, std::int64_t at) {
        std::int32_t value = 0;
        if (file.SetPosition64(at) != 0 || file.GetLong(&value, 1, -1) != 1) return -1;
        return value;
    };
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
             if (f.SetPosition64(4) != 0 || f.Skip64(k2To32) != k2To32) return -1;
             return f.GetLong(&value, 1, -1) == 1 ? value : -1;
         },
         kHighValue},
        {"Skip64 backwards from the end",
         [&](Tresk &f) {
             std::int32_t value = 0;
             if (f.SetPosition64(-1) != 0 || f.Skip64(-(kSize - kHigh)) != kSize - kHigh) return -1;
             return f.GetLong(&value, 1, -1) == 1 ? value : -1;
         },
         kHighValue},
        {"GetBlock",
         [&](Tresk &f) {
             unsigned char *block = nullptr;
             std::int32_t value = 0;
             if (f.SetPosition64(kHigh) != 0 || f.GetBlock(&block, 4) != 4) return -1;
             std::memcpy(&value, block, 4);
             return value;
         },
         kHighValue},
        {"FindLong64 near 2^32",
         [&](Tresk &f) {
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
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        EXPECT_EQ(path.read(file), path.expected);
        EXPECT_TRUE(Clean(file));
    }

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
    constexpr std::int64_t kAround = 16;  // the pattern runs 16 bytes to either side of each mark
    constexpr std::int32_t kBuffer = 16384;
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
        Bytes lead(static_cast<std::size_t>(r.readAt - r.windowAt));
        if (!lead.empty()) {
            ASSERT_EQ(file.GetByte(lead.data(), static_cast<std::int32_t>(lead.size()), -1),
                      static_cast<std::int32_t>(lead.size()));
        }
        Bytes got(static_cast<std::size_t>(r.elements * r.elementSize));
        EXPECT_EQ(r.read(file, got.data(), r.elements), r.elements);
        EXPECT_TRUE(Clean(file));
        EXPECT_EQ(got, big->Read(r.readAt, got.size()));
        EXPECT_EQ(file.GetPosition64(), r.readAt + std::int64_t{r.elements} * r.elementSize);
    }
}

TEST_P(LargeValues, WalkOfTenGiBByGetLongAndSkip64) {
    constexpr std::int32_t kRecords = 10240;
    constexpr std::int64_t kRecordSize = kMiB;
    const auto valueOf = [](std::int32_t record) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(record) * 2654435761u) | 1;
    };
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
        ASSERT_EQ(file.Skip64(kRecordSize - 4), kRecordSize - 4) << "record " << record;
    }
    EXPECT_EQ(file.GetPosition64(), kRecords * kRecordSize);
    EXPECT_EQ(file.Skip64(1), 0) << "clamped at the end";
    std::int32_t value = 0;
    EXPECT_EQ(file.GetLong(&value, 1, -1), 0);
    EXPECT_TRUE(Clean(file));
}

// A write at the cursor takes a file of 2^31 - 6 bytes past 2^31; the 32-bit view of it then
// fails although the system still reports the old size, and the bytes reach the file.
TEST_P(LargeValues, WriteAtTheCursorTakesTheFilePastTwoTo31) {
    constexpr std::int64_t kStart = k2To31 - 6;
    const Bytes bytes = PatternBytes(40000);
    const auto longs = [&](std::size_t count) {
        std::vector<std::int32_t> values(count);
        std::memcpy(values.data(), bytes.data(), count * 4);
        return values;
    };
    const struct {
        const char *what;
        std::size_t count;
        std::function<bool(Tresk &)> put;
    } puts[] = {
        {"one call of four longs", 16,
         [&](Tresk &f) { return f.PutLong(longs(4).data(), 4, -1) == 4; }},
        {"four calls of one long", 16,
         [&](Tresk &f) {
             const auto values = longs(4);
             for (const std::int32_t &value : values) {
                 if (f.PutLong(&value, 1, -1) != 1) return false;
             }
             return true;
         }},
        {"a run of bytes longer than the window", bytes.size(),
         [&](Tresk &f) {
             return f.PutByte(bytes.data(), static_cast<std::int32_t>(bytes.size()), -1) ==
                    static_cast<std::int32_t>(bytes.size());
         }},
    };
    for (const auto &p : puts) {
        SCOPED_TRACE(p.what);
        const std::int64_t end = kStart + static_cast<std::int64_t>(p.count);
        const auto big = MakeFile(kStart);
        ASSERT_TRUE(big);
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        ASSERT_EQ(file.SetPosition(-1), 0) << "below 2^31 the 32-bit view serves";
        ASSERT_EQ(file.GetPosition(), kStart);

        EXPECT_TRUE(p.put(file));
        EXPECT_TRUE(Clean(file));
        EXPECT_TRUE(FailedWith(file, file.GetSize(), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
        EXPECT_TRUE(FailedWith(file, file.GetPosition(), ZVX_FAILURE_GETPOS, ERROR_FILE_TOO_LARGE));
        EXPECT_EQ(file.GetSize64(), end);
        EXPECT_EQ(file.GetPosition64(), end);
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(big->Size(), end);
        EXPECT_EQ(big->Read(kStart, p.count), Bytes(bytes.begin(), bytes.begin() + p.count));
    }
}

// The 64-bit moves serve the whole file: to its end and no further, clamped at both ends, and
// never with the 32-bit view's -9.
TEST_P(LargeValues, MovesReachEveryOffsetOfTheFileAndNoFurther) {
    constexpr std::int64_t kSize = 5 * kGiB + 3;
    const struct {
        const char *move;
        std::function<std::int64_t(Tresk &)> call;
        std::int64_t result;
        std::int64_t position;  // afterwards; the moves start at 2^32
    } moves[] = {
        {"SetPosition64 to the end", [](Tresk &f) { return f.SetPosition64(kSize); }, 0, kSize},
        {"SetPosition64 to a negative position", [](Tresk &f) { return f.SetPosition64(-1); }, 0,
         kSize},
        {"SetPosition64 past the end", [](Tresk &f) { return f.SetPosition64(kSize + 1); },
         ZVX_FAILURE_INTERNAL, k2To32},
        {"SetPosition64 to the largest offset",
         [](Tresk &f) { return f.SetPosition64(INT64_MAX); }, ZVX_FAILURE_INTERNAL, k2To32},
        {"Skip64 forwards past the end", [](Tresk &f) { return f.Skip64(INT64_MAX); },
         kSize - k2To32, kSize},
        {"Skip64 backwards past the start", [](Tresk &f) { return f.Skip64(-kSize - 1); },
         k2To32, 0},
        {"Skip64 by the most negative distance", [](Tresk &f) { return f.Skip64(INT64_MIN); },
         k2To32, 0},
        {"Skip64 back by 2^32 - 1", [](Tresk &f) { return f.Skip64(-(k2To32 - 1)); }, k2To32 - 1,
         1},
        {"GetSize64", [](Tresk &f) { return f.GetSize64(); }, kSize, k2To32},
    };
    const auto big = MakeFile(kSize);
    ASSERT_TRUE(big);
    for (const auto &m : moves) {
        SCOPED_TRACE(m.move);
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        ASSERT_EQ(file.SetPosition64(k2To32), 0);
        const std::int64_t result = m.call(file);
        EXPECT_EQ(result, m.result);
        if (result < 0) {
            EXPECT_EQ(file.GetFailure(), ZVX_FAILURE_INTERNAL);
            EXPECT_EQ(file.GetError(), static_cast<std::int32_t>(ERROR_INVALID_PARAMETER));
        } else {
            EXPECT_TRUE(Clean(file));
        }
        EXPECT_EQ(file.GetPosition64(), m.position);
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
        const std::int64_t at = end - 6;
        ASSERT_TRUE(big->Write(at, PatternBytes(6)));
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        ASSERT_EQ(file.SetPosition64(at), 0);
        std::int32_t values[2] = {};
        EXPECT_EQ(file.GetLong(values, 2, -1), 1);
        EXPECT_TRUE(Clean(file));
        EXPECT_EQ(BytesOf(values[0]), big->Read(at, 4));
        EXPECT_EQ(file.GetPosition64(), at + 4);
    }
}

// Attach takes a handle wherever it stands and starts the object there.
TEST_P(LargeValues, AttachTakesAHandleWhereItStands) {
    constexpr std::int64_t kStanding[] = {k2To31 - 1, k2To31, k2To32 + 4, 5 * kGiB};
    const auto big = MakeFile(6 * kGiB);
    ASSERT_TRUE(big);
    for (const std::int64_t at : kStanding) {
        ASSERT_TRUE(big->Write(at, {static_cast<std::uint8_t>(at % 251 + 1)}));
    }
    for (const std::int64_t at : kStanding) {
        SCOPED_TRACE(at);
        const int descriptor = big->Reopen(O_RDWR);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(lseek(descriptor, at, SEEK_SET), at);
        Tresk file;
        ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 16384), 0);
        ASSERT_EQ(file.Attach(HandleFromDescriptor(descriptor), static_cast<const char *>(nullptr)), 0)
            << "failure " << file.GetFailure() << ", error " << file.GetError();
        EXPECT_EQ(file.GetPosition64(), at);
        unsigned char byte = 0;
        EXPECT_EQ(file.GetByte(&byte, 1, -1), 1);
        EXPECT_EQ(byte, at % 251 + 1);
        EXPECT_EQ(file.GetPosition64(), at + 1);
        EXPECT_TRUE(Clean(file));
    }
}

INSTANTIATE_ON_BOTH_BACKINGS(LargeValues);

// The largest offset bounds the transfers at the cursor in a file in memory of 2^63 - 1 bytes: a
// write that would end beyond it is refused and puts nothing, one that ends at it is made, and a
// read takes what is left before it.
using LargeTopOffset = LargeFileTest;

TEST_P(LargeTopOffset, TransfersStopAtTheLargestOffset) {
    constexpr std::int64_t kTop = INT64_MAX;
    static const std::int32_t longs[2] = {0x01020304, 0x05060708};
    const Bytes lastBytes = PatternBytes(6);
    const struct {
        const char *what;
        std::int64_t at;
        std::function<std::int32_t(Tresk &)> call;
        std::int32_t result;  // -1: refused -1 / 87
        std::int64_t moved;
        Bytes last;  // the last six bytes of the file afterwards
    } transfers[] = {
        {"two longs across it", kTop - 6, [](Tresk &f) { return f.PutLong(longs, 2, -1); }, -1,
         0, lastBytes},
        {"a long past it", kTop - 3, [](Tresk &f) { return f.PutLong(longs, 1, -1); }, -1, 0,
         lastBytes},
        {"a byte at it",
         kTop,
         [](Tresk &f) {
             const unsigned char byte = 1;
             return f.PutByte(&byte, 1, -1);
         },
         -1, 0, lastBytes},
        {"a text across it", kTop - 2,
         [](Tresk &f) { return f.PutText("abc", -1, -1, ZVX_TEXT_PREFIXED); }, -1, 0, lastBytes},
        {"a long that ends at it", kTop - 4, [](Tresk &f) { return f.PutLong(longs, 1, -1); }, 1,
         4, {lastBytes[0], lastBytes[1], 4, 3, 2, 1}},
        {"two longs read across the end", kTop - 6,
         [&](Tresk &f) {
             std::int32_t values[2] = {};
             const std::int32_t result = f.GetLong(values, 2, -1);
             EXPECT_EQ(BytesOf(values[0]), Bytes(lastBytes.begin(), lastBytes.begin() + 4));
             return result;
         },
         1, 4, lastBytes},
        {"GetBlock before the end", kTop - 6,
         [&](Tresk &f) {
             unsigned char *block = nullptr;
             const std::int32_t result = f.GetBlock(&block, -1);
             EXPECT_TRUE(block != nullptr && Bytes(block, block + 6) == lastBytes);
             return result;
         },
         6, 6, lastBytes},
    };
    for (const auto &t : transfers) {
        SCOPED_TRACE(t.what);
        std::string why;
        const auto top = SparseFile::Make(GetParam(), "top", kTop, why);
        if (!top) GTEST_SKIP() << why;
        ASSERT_TRUE(top->Write(kTop - 6, lastBytes));
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *top, ZVX_MODE_RDWR_CLOSE, 64));
        ASSERT_EQ(file.SetPosition64(t.at), 0);
        const std::int32_t result = t.call(file);
        if (t.result < 0) {
            EXPECT_TRUE(FailedWith(file, result, ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        } else {
            EXPECT_EQ(result, t.result);
            EXPECT_TRUE(Clean(file));
        }
        EXPECT_EQ(file.GetPosition64(), t.at + t.moved);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(top->Size(), kTop);
        EXPECT_EQ(top->Read(kTop - 6, 6), t.last);
    }
}

// Only a file in memory can be that large.
INSTANTIATE_TEST_SUITE_P(Backings, LargeTopOffset, ::testing::Values(Backing::Memory),
                         BackingName);

// A file in memory that OpenMemory made grows to 6 GiB by SetSize64 without taking room for its
// holes, and holds a value at 5 GiB.
TEST(LargeMemoryFile, GrowsBySetSize64AndHoldsAValueAtFiveGiB) {
    constexpr std::int64_t kAt = 5 * kGiB;
    constexpr std::int32_t kValue = 0x13572468;
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 16384), 0);
    ASSERT_EQ(file.OpenMemory(nullptr, 0), 0);
    ASSERT_EQ(file.SetSize64(6 * kGiB), 0);
    const int descriptor = DescriptorFromHandle(file.GetFile());
    struct stat status {};
    ASSERT_EQ(fstat(descriptor, &status), 0);
    EXPECT_EQ(status.st_size, 6 * kGiB);
    EXPECT_LT(status.st_blocks * 512, kMiB) << "the holes take no memory";
    EXPECT_EQ(file.GetSize64(), 6 * kGiB);

    ASSERT_EQ(file.SetPosition64(kAt), 0);
    EXPECT_EQ(file.PutLong(&kValue, 1, -1), 1);
    ASSERT_EQ(file.Flush(), 0);
    Bytes stored(4);
    EXPECT_EQ(pread(descriptor, stored.data(), 4, kAt), 4);
    EXPECT_EQ(stored, BytesOf(kValue));
    ASSERT_EQ(file.SetPosition64(kAt), 0);
    std::int32_t value = 0;
    EXPECT_EQ(file.GetLong(&value, 1, -1), 1);
    EXPECT_EQ(value, kValue);
    EXPECT_TRUE(Clean(file));
}

}  // namespace
