// Moves over large files: the 64-bit moves over the whole range, Attach of a handle wherever it
// stands, and a file in memory grown past 4 GiB.
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LargeFileTest.h"

namespace {

using LargeMoves = LargeFileTest;

// The 64-bit moves serve the whole file: to its end and no further, clamped at both ends, and
// never with the 32-bit view's -9.
TEST_P(LargeMoves, MovesReachEveryOffsetOfTheFileAndNoFurther) {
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

// Attach takes a handle wherever it stands and starts the object there.
TEST_P(LargeMoves, AttachTakesAHandleWhereItStands) {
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

INSTANTIATE_ON_BOTH_BACKINGS(LargeMoves);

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
