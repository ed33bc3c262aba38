// The limits of a file's offsets: a write at the cursor that takes a file past 2^31, and the
// largest offset of all, which bounds the transfers at the cursor.
#include <cstring>
#include <functional>
#include <vector>

#include "LargeFileTest.h"

namespace {

using LargeLimits = LargeFileTest;

// A write at the cursor takes a file of 2^31 - 6 bytes past 2^31; the 32-bit view of it then
// fails although the system still reports the old size, and the bytes reach the file.
TEST_P(LargeLimits, WriteAtTheCursorTakesTheFilePastTwoTo31) {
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

INSTANTIATE_ON_BOTH_BACKINGS(LargeLimits);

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

}  // namespace
