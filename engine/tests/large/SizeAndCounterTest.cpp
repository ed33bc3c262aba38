// A size that the system refuses, and the byte counters once they have counted past 2^31 - 1.
#include <algorithm>

#include "LargeFileTest.h"

namespace {

using LargeSizeAndCounters = LargeFileTest;

constexpr std::int64_t kTiB = std::int64_t{1} << 40;

// SetSize64 of 16 TiB fails -10 / 223 where the system refuses a file that large, and leaves
// the file, the position and the object's view of the size as they were; where the system takes
// it, the object takes it too.
TEST_P(LargeSizeAndCounters, SetSize64OfSixteenTiBFollowsTheSystem) {
    constexpr std::int64_t kSize = 5 * kGiB;
    constexpr std::int64_t kHuge = 16 * kTiB;
    const auto big = MakeFile(kSize);
    const auto probe = MakeFile(0);
    ASSERT_TRUE(big && probe);
    const bool refused = !probe->Resize(kHuge);
    Tresk file;
    ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
    ASSERT_EQ(file.SetPosition64(kSize - 4), 0);
    const std::int32_t result = file.SetSize64(kHuge);
    if (!refused) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(Clean(file));
        EXPECT_EQ(file.GetSize64(), kHuge);
        EXPECT_EQ(big->Size(), kHuge);
        GTEST_SKIP() << "the system takes a file of 16 TiB here, so nothing is refused";
    }
    EXPECT_TRUE(FailedWith(file, result, ZVX_FAILURE_SETSIZE, ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(file.GetSize64(), kSize);
    EXPECT_EQ(file.GetPosition64(), kSize - 4);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(big->Size(), kSize);
}

// Nine passes over 256 MiB count 2.25 GiB; the counters report at most 2^31 - 1 and count on
// from 0 once cleared.
TEST_P(LargeSizeAndCounters, CountersStopAtTheLargestSignedValue) {
    constexpr std::int64_t kPass = 256 * kMiB;
    constexpr std::int32_t kChunk = 1 << 20;
    constexpr int kPasses = 9;
    const auto reported = [](int passes) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(passes * kPass, INT32_MAX));
    };
    const auto big = MakeFile(kPass);
    ASSERT_TRUE(big);
    Tresk file;
    ASSERT_NO_FATAL_FAILURE(Bind(file, *big, ZVX_MODE_RDWR_CLOSE, kChunk));

    for (int pass = 1; pass <= kPasses; ++pass) {
        ASSERT_EQ(file.SetPosition64(0), 0);
        unsigned char *block = nullptr;
        std::int64_t read = 0;
        for (std::int32_t got; (got = file.GetBlock(&block, -1)) > 0;) read += got;
        ASSERT_EQ(read, kPass) << "pass " << pass;
        EXPECT_EQ(file.GetReadTransfer(), reported(pass)) << "pass " << pass;
    }
    file.ClearReadTransfer();
    unsigned char bytes[10];
    ASSERT_EQ(file.GetByte(bytes, 10, 0), 10);
    EXPECT_EQ(file.GetReadTransfer(), 10);

    // The puts rewrite the first MiB over and over: they count as much as writing the file.
    const Bytes chunk = PatternBytes(kChunk);
    for (int pass = 1; pass <= kPasses; ++pass) {
        for (std::int64_t put = 0; put < kPass; put += kChunk) {
            ASSERT_EQ(file.PutByte(chunk.data(), kChunk, 0), kChunk) << "pass " << pass;
        }
        EXPECT_EQ(file.GetWriteTransfer(), reported(pass)) << "pass " << pass;
    }
    file.ClearWriteTransfer();
    ASSERT_EQ(file.PutByte(chunk.data(), 10, 0), 10);
    EXPECT_EQ(file.GetWriteTransfer(), 10);
    EXPECT_TRUE(Clean(file));
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(big->Read(0, 16), Bytes(chunk.begin(), chunk.begin() + 16));
}

INSTANTIATE_ON_BOTH_BACKINGS(LargeSizeAndCounters);

}  // namespace
