// The position: setting it, skipping, rolling reads back, resizing, and the transfer counters.
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "EngineTest.h"

namespace {

// Checks where a file object stands after moves, roll-backs, resizes and transfers, and how often
// those moves ask the system for the file's size. The EnginePosition tests share a fixture that
// opens a fresh 100-byte file, and compare results with the position, the bytes on disk and counts
// of system calls. The EngineMoveSize tests bind their own objects instead, because opening a path
// and attaching a handle lead to different rules about when a kept size may be trusted.
class EnginePosition : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_original = PatternBytes(100);
        m_path = MakeFile("data.bin", m_original);
        InitializeAndOpen(m_file, m_path);
    }

    // The bytes data.bin starts with, kept so that tests can build the contents they expect after
    // a change.
    Bytes m_original;
    std::string m_path;
    TreskProbe m_file;
};

TEST_F(EnginePosition, SetPositionReachesEveryOffsetUpToTheLogicalEnd) {
    // A negative position means the logical end whatever its magnitude, so -1 and -100 both land
    // on 100. The end itself is a valid position; 101 is not.
    const struct {
        std::int32_t asked;
        std::int32_t position;
    } cases[] = {{0, 0}, {50, 50}, {100, 100}, {-1, 100}, {-100, 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(m_file.SetPosition(c.asked), 0);
        EXPECT_EQ(m_file.GetPosition(), c.position);
    }
    // Starting from 30 tells a refused move that changes nothing from one that falls back to the
    // start or the end.
    ASSERT_EQ(m_file.SetPosition(30), 0);
    EXPECT_TRUE(
        FailedWith(m_file, m_file.SetPosition(101), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_EQ(m_file.GetPosition(), 30);

    const unsigned char byte = 1;
    ASSERT_EQ(m_file.PutByte(&byte, 1, 100), 1);
    EXPECT_EQ(m_file.SetPosition(-1), 0);
    EXPECT_EQ(m_file.GetPosition(), 101) << "the end includes unwritten bytes";
}

TEST_F(EnginePosition, SkipIsClampedAtBothEnds) {
    // Skip returns the distance moved, without a sign. From 3, an offset of -5 aims at -2, is
    // clamped to 0 and returns 3; from 95, an offset of 10 stops at 100 and returns 5. INT32_MIN
    // has no positive counterpart in 32 bits, so its row catches a skip that simply negates the
    // offset.
    const struct {
        std::int32_t start;
        std::int32_t offset;
        std::int32_t moved;
        std::int32_t end;
    } cases[] = {{3, -5, 3, 0},     {95, 10, 5, 100}, {0, -3, 0, 0},    {50, 20, 20, 70},
                 {50, -20, 20, 30}, {100, 0, 0, 100}, {100, 7, 0, 100}, {10, INT32_MIN, 10, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " + " << c.offset);
        ASSERT_EQ(m_file.SetPosition(c.start), 0);
        EXPECT_EQ(m_file.Skip(c.offset), c.moved);
        EXPECT_EQ(m_file.GetPosition(), c.end);
        // Being clamped is not a failure, so no error may be left behind.
        EXPECT_TRUE(Clean(m_file));
    }
}

TEST_F(EnginePosition, SkipZeroAtTheEndOfADirtyWindowWritesItBack) {
    const Bytes tail = PatternBytes(10);
    ASSERT_EQ(m_file.PutByte(tail.data(), 10, 100), 10);
    // The plan starts after the put, so the one write counted below belongs to the skip.
    faultplan::Scope plan;
    EXPECT_EQ(m_file.Skip(0), 0);
    EXPECT_EQ(faultplan::Calls(Service::WriteFile), 1u);
    // No flush has been called: the ten bytes are on disk because Skip(0) at the end wrote them
    // there.
    EXPECT_EQ(SizeOnDisk(m_path), 110);
    EXPECT_EQ(m_file.GetPosition(), 110);
}

TEST_F(EnginePosition, UnGetRollsBackTheLastRead) {
    std::int32_t values[3];
    ASSERT_EQ(m_file.GetLong(values, 3, 0), 3);
    // -1 rolls back the whole read, three values of 4 bytes. The transfer count shrinks by the
    // same amount, here to 0.
    EXPECT_EQ(m_file.UnGet(-1), 12);
    EXPECT_EQ(m_file.GetPosition(), 0);
    EXPECT_EQ(m_file.GetTransfer(), 0);
    EXPECT_TRUE(FailedWith(m_file, m_file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS))
        << "one roll-back per read";

    ASSERT_EQ(m_file.GetLong(values, 3, 0), 3);
    // A roll-back counts bytes, not elements: 12 - 5 leaves the position at 7, in the middle of
    // the second value.
    EXPECT_EQ(m_file.UnGet(5), 5);
    EXPECT_EQ(m_file.GetPosition(), 7);
    EXPECT_EQ(m_file.GetTransfer(), 7);
}

TEST_F(EnginePosition, UnGetNeedsAReadJustBefore) {
    std::int32_t value = 0;
    const struct {
        const char *name;
        std::function<void()> before;
    } cases[] = {
        {"SetPosition", [&] { m_file.SetPosition(4); }},
        {"PutLong", [&] { m_file.PutLong(&value, 1, 0); }},
        {"Skip", [&] { m_file.Skip(1); }},
        {"Flush", [&] { m_file.Flush(); }},
        {"GetLong at the end", [&] { m_file.GetLong(&value, 1, 100); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh successful read makes a roll-back possible again, so the refusal below is due to
        // the call in between. The read at offset 100 moves no bytes and so leaves nothing to roll
        // back.
        ASSERT_EQ(m_file.GetLong(&value, 1, 0), 1);
        c.before();
        EXPECT_TRUE(
            FailedWith(m_file, m_file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    }
}

TEST_F(EnginePosition, UnGetOutsideTheWindowReloads) {
    TreskProbe small;
    // A 16-byte window cannot hold all 20 bytes read, so going back to 0 has to bring the earlier
    // bytes in again.
    InitializeAndOpen(small, MakeFile("small.bin", m_original), ZVX_MODE_RDWR_CLOSE, 16);
    Bytes first(20);
    ASSERT_EQ(small.GetByte(first.data(), 20, 0), 20);
    EXPECT_EQ(small.UnGet(-1), 20);
    EXPECT_EQ(small.GetPosition(), 0);
    Bytes again(20);
    ASSERT_EQ(small.GetByte(again.data(), 20, -1), 20);
    EXPECT_EQ(again, first);
    // Comparing with the original as well rules out two reads that agree but are both wrong.
    EXPECT_EQ(first, Bytes(m_original.begin(), m_original.begin() + 20));
}

TEST_F(EnginePosition, UnGetChecksModeAndBinding) {
    // The two refusals differ: an object opened for writing reports invalid access, while one with
    // no file bound reports an invalid handle.
    Tresk writer;
    InitializeAndOpen(writer, MakeFile("w.bin", m_original), ZVX_MODE_WRITE);
    EXPECT_TRUE(FailedWith(writer, writer.UnGet(1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    ASSERT_EQ(m_file.Close(), 0);
    EXPECT_TRUE(FailedWith(m_file, m_file.UnGet(1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE));
}

TEST_F(EnginePosition, SetSizeBelowThePositionMovesThePosition) {
    ASSERT_EQ(m_file.SetPosition(80), 0);
    // Position 80 would lie beyond the new end, so it is pulled back to 50.
    EXPECT_EQ(m_file.SetSize(50), 0);
    EXPECT_EQ(m_file.GetPosition(), 50);
    EXPECT_EQ(SizeOnDisk(m_path), 50);

    EXPECT_EQ(m_file.SetSize(200), 0);
    EXPECT_EQ(m_file.GetPosition(), 50) << "growing leaves the position";
    EXPECT_EQ(SizeOnDisk(m_path), 200);
    EXPECT_EQ(m_file.GetSize(), 200);

    // The plan starts after the two resizes above, so a count of zero concerns the repeated size
    // alone.
    faultplan::Scope plan;
    EXPECT_EQ(m_file.SetSize(200), 0);
    EXPECT_EQ(faultplan::Calls(Service::SetEndOfFile), 0u) << "the size is already right";
}

TEST_F(EnginePosition, SetSizeWritesTheWindowBackFirst) {
    // All four bytes are equal, so the stored bytes do not depend on byte order.
    const std::int32_t value = 0x01010101;
    ASSERT_EQ(m_file.PutLong(&value, 1, 96), 1);
    ASSERT_EQ(m_file.PutLong(&value, 1, -1), 1);
    // The two puts cover offsets 96 to 103 and make the logical size 104. Cutting at 102 must keep
    // six of those eight bytes, which works only if they are written before the cut. A write-back
    // afterwards could stretch the file to 104 again.
    EXPECT_EQ(m_file.SetSize(102), 0);
    Bytes expected(m_original.begin(), m_original.begin() + 96);
    expected.insert(expected.end(), {1, 1, 1, 1, 1, 1});
    EXPECT_EQ(ReadWholeFile(m_path), expected);
    EXPECT_EQ(m_file.GetPosition(), 102);
}

TEST_F(EnginePosition, SetSizeRefusesANegativeSizeAndAReadOnlyObject) {
    EXPECT_TRUE(
        FailedWith(m_file, m_file.SetSize(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    Tresk reader;
    InitializeAndOpen(reader, MakeFile("r.bin", m_original), ZVX_MODE_READ);
    EXPECT_TRUE(FailedWith(reader, reader.SetSize(10), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    // The refusal must come before anything reaches the file, so its size is unchanged.
    EXPECT_EQ(SizeOnDisk(PathOf("r.bin")), 100);
}

TEST_F(EnginePosition, TransferCountersFollowTheBytesMoved) {
    std::int32_t values[5];
    ASSERT_EQ(m_file.GetLong(values, 5, 0), 5);
    ASSERT_EQ(m_file.PutLong(values, 2, -1), 2);
    ASSERT_EQ(m_file.GetLong(values, 1, -1), 1);
    // The reads add up to 20 + 4 bytes and the write to 8, while GetTransfer reports just the last
    // transfer, 4 bytes. Flush resets that last figure but leaves the totals alone.
    EXPECT_EQ(m_file.GetReadTransfer(), 24);
    EXPECT_EQ(m_file.GetWriteTransfer(), 8);
    EXPECT_EQ(m_file.GetTransfer(), 4);
    EXPECT_EQ(m_file.Flush(), 0);
    EXPECT_EQ(m_file.GetTransfer(), 0);
    m_file.ClearReadTransfer();
    EXPECT_EQ(m_file.GetReadTransfer(), 0);
    EXPECT_EQ(m_file.GetWriteTransfer(), 8);
    m_file.ClearWriteTransfer();
    EXPECT_EQ(m_file.GetWriteTransfer(), 0);

    // This read makes the counters nonzero again, so the zeros below come from closing.
    ASSERT_EQ(m_file.GetLong(values, 5, 0), 5);
    ASSERT_EQ(m_file.Close(), 0);
    EXPECT_EQ(m_file.GetTransfer(), 0) << "no file bound";
    EXPECT_EQ(m_file.GetReadTransfer(), 0);
}

// Moves learn the system's size once after binding. On a file the object opened, none asks again:
// its size changes only through the object. On an attached handle, a move inside the bytes the
// object knows of asks nothing; one beyond them asks, so that it sees what the handle's owner did.
using EngineMoveSize = EngineTest;

TEST_F(EngineMoveSize, AnOpenedFileIsAskedForItsSizeOnce) {
    const std::string path = MakeFile("data.bin", PatternBytes(100));
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 16);
    faultplan::Scope plan;
    const std::int32_t value = 7;
    std::int32_t back = 0;
    EXPECT_EQ(file.SetPosition(50), 0);
    EXPECT_EQ(faultplan::Calls(Service::GetFileSize), 1u) << "the first move asks";
    EXPECT_EQ(file.GetLong(&back, 1, 90), 1);
    // The append takes the end from 100 to 104. The object must carry that into its kept size
    // itself, since the later moves to the end may not ask the system.
    EXPECT_EQ(file.PutLong(&value, 1, 100), 1) << "appends";
    EXPECT_EQ(file.SetPosition(8), 0);
    EXPECT_EQ(file.SetPosition(-1), 0);
    EXPECT_EQ(file.GetPosition(), 104) << "the end includes the appended value";
    // Both skips are clamped against the kept size: 104 bytes back to the start, then 104 forward
    // to the end.
    EXPECT_EQ(file.Skip(-200), 104);
    EXPECT_EQ(file.Skip(500), 104);
    EXPECT_TRUE(FailedWith(file, file.SetPosition(105), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    ASSERT_EQ(file.SetSize(60), 0);
    EXPECT_EQ(file.SetPosition(-1), 0);
    EXPECT_EQ(file.GetPosition(), 60) << "the end after the resize";
    EXPECT_TRUE(FailedWith(file, file.GetLong(&back, 1, 61), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    EXPECT_EQ(faultplan::Calls(Service::GetFileSize), 2u) << "and the resize asked once";
}

TEST_F(EngineMoveSize, AnAttachedHandleIsAskedForMovesBeyondTheKnownBytes) {
    const std::string path = MakeFile("data.bin", PatternBytes(100));
    Tresk file;
    InitializeAndAttach(file, path, ZVX_MODE_RDWR_CLOSE, 16);
    faultplan::Scope plan;
    std::int32_t back = 0;
    // The first move to an explicit offset learns the size, which is the one request counted until
    // the moves leave the known bytes.
    EXPECT_EQ(file.GetLong(&back, 1, 20), 1);
    EXPECT_EQ(faultplan::Calls(Service::GetFileSize), 1u);
    EXPECT_EQ(file.GetLong(&back, 1, 28), 1) << "inside the window";
    EXPECT_EQ(file.SetPosition(4), 0) << "before the window, which starts there afresh";
    EXPECT_EQ(file.Skip(-2), 2);
    EXPECT_EQ(faultplan::Calls(Service::GetFileSize), 1u);
    // Offset 90 lies past the bytes met so far, -1 needs the end, and Skip(3) from the end has to
    // learn whether the file has grown. Each asks once, which takes the count from 1 to 4, even
    // though the skip moves nothing.
    EXPECT_EQ(file.SetPosition(90), 0);
    EXPECT_EQ(file.SetPosition(-1), 0);
    EXPECT_EQ(file.Skip(3), 0);
    EXPECT_EQ(faultplan::Calls(Service::GetFileSize), 4u) << "three moves beyond";
}

// The one difference a move that needs no size makes: a size that the system can no longer
// report (here: another holder grew the attached file past 2 GiB) fails only the moves that ask.
TEST_F(EngineMoveSize, AMoveThatNeedsNoSizeMissesAFileGrownPastTheRange) {
    const std::string path = MakeFile("data.bin", PatternBytes(100));
    Tresk file;
    InitializeAndAttach(file, path, ZVX_MODE_READ | ZVX_MODE_CLOSE, 64);
    std::int32_t back = 0;
    ASSERT_EQ(file.GetLong(&back, 1, 0), 1);
    const int other = open(path.c_str(), O_RDWR | O_CLOEXEC);
    // The new size is above 2^31 - 1, the largest a 32-bit result can report. It is set through a
    // second descriptor, so the object is not told.
    ASSERT_EQ(ftruncate(other, (off_t{1} << 31) + 100), 0);
    close(other);
    // Offsets 40 and 8 lie within the bytes the object already knows, so these moves succeed
    // without noticing the growth.
    EXPECT_EQ(file.SetPosition(40), 0);
    EXPECT_EQ(file.GetLong(&back, 1, 8), 1);
    EXPECT_TRUE(
        FailedWith(file, file.SetPosition(200), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
    EXPECT_TRUE(FailedWith(file, file.GetSize(), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
    EXPECT_TRUE(FailedWith(file, file.SetPosition(8), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE))
        << "once the object knows, every move fails";
    ASSERT_EQ(file.Close(), 0);
    unlink(path.c_str());
}

// A file the object finds too large fails every move with -9, inline reads at an offset included.
TEST_F(EngineMoveSize, AFileBeyondTheRangeFailsEveryMove) {
    const std::string path = PathOf("sparse.bin");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // 2^31 bytes is one more than the largest 32-bit size.
    ASSERT_EQ(ftruncate(fd, off_t{1} << 31), 0);
    close(fd);
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_READ | ZVX_MODE_CLOSE, 64);
    std::int32_t back = 0;
    ASSERT_EQ(file.GetLong(&back, 1, -1), 1) << "a read at the current position needs no size";
    // The skips aim at offsets near the start, yet they fail too, because a move needs a size the
    // object can represent. The repeated read shows that the first failure does not let a second
    // attempt through.
    const std::function<std::int32_t()> moves[] = {
        [&] { return file.SetPosition(0); }, [&] { return file.Skip(4); },
        [&] { return file.Skip(-4); }, [&] { return file.GetLong(&back, 1, 8); },
        [&] { return file.GetLong(&back, 1, 8); }};
    for (const auto &move : moves) {
        EXPECT_TRUE(FailedWith(file, move(), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
    }
    ASSERT_EQ(file.Close(), 0);
    unlink(path.c_str());
}

// The byte counters count past 2^31 without overflowing and report at most 2^31 - 1.
TEST_F(EngineMoveSize, ByteCountersStopAtTheLargestResult) {
    constexpr std::int32_t kBuffer = 1 << 20;
    const std::string path = MakeFile("data.bin", Bytes(kBuffer, 1));
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, kBuffer);
    const Bytes block(kBuffer, 2);
    unsigned char *window = nullptr;
    // 2^31 / 2^20 gives 2048 rounds, each reading and writing one full buffer. The division is
    // done in 64 bits because 2^31 does not fit in 32.
    constexpr std::int64_t kRounds = (std::int64_t{1} << 31) / kBuffer;
    for (std::int64_t round = 0; round < kRounds; ++round) {
        ASSERT_EQ(file.GetBlock(&window, -1), kBuffer);
        ASSERT_EQ(file.PutByte(block.data(), kBuffer, 0), kBuffer);
        // Goes back to the start so that the next GetBlock finds a full buffer ahead of it again.
        ASSERT_EQ(file.SetPosition(0), 0);
        // After round 2046, 2047 buffers have passed: 2^31 - 2^20 bytes, the last total that still
        // fits and must be exact. The final round brings it to 2^31, one too many, so the result
        // stays at INT32_MAX.
        if (round == kRounds - 2) {
            EXPECT_EQ(file.GetReadTransfer(), INT32_MAX - kBuffer + 1);
            EXPECT_EQ(file.GetWriteTransfer(), INT32_MAX - kBuffer + 1);
        }
    }
    EXPECT_EQ(file.GetReadTransfer(), INT32_MAX);
    EXPECT_EQ(file.GetWriteTransfer(), INT32_MAX);
    // Reading on past the limit must neither wrap the reported value nor turn it negative.
    ASSERT_EQ(file.GetBlock(&window, -1), kBuffer);
    EXPECT_EQ(file.GetReadTransfer(), INT32_MAX);
    file.ClearReadTransfer();
    EXPECT_EQ(file.GetReadTransfer(), 0);
}

}  // namespace
