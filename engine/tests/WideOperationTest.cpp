// The 64-bit operations: on a small file the results, entry rules and failure codes of their
// 32-bit namesakes; on large sparse files the letter of the 32-bit ones and the system's failures.
#include <cstdint>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "EngineTest.h"

namespace {

// The file has 1000 bytes and the object is opened with a window of 64, so searches and block
// moves have to work across many windows. Tests use m_file already open, at whatever position
// their own calls leave it.
class EngineWideOperation : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_path = MakeFile("data.bin", PatternBytes(1000));
        InitializeAndOpen(m_file, m_path, ZVX_MODE_RDWR_CLOSE, 64);
    }

    std::string m_path;
    Tresk m_file;
};

TEST_F(EngineWideOperation, PositionAndSizeAgreeWithTheNamesakes) {
    EXPECT_EQ(m_file.GetSize64(), 1000);
    EXPECT_EQ(m_file.SetPosition64(600), 0);
    EXPECT_EQ(m_file.GetPosition64(), 600);
    // Skip64 returns the distance moved, not the new position: from 600, going back 700 stops at 0
    // after 600 bytes. The next call moves from 0 to the end and returns 1000.
    EXPECT_EQ(m_file.Skip64(-700), 600) << "clamped at the start";
    EXPECT_EQ(m_file.Skip64(std::int64_t{1} << 40), 1000) << "clamped at the end";
    // -1 stands for the end of the file, and 1000 itself is a valid position; 1001 is the first
    // that is refused.
    EXPECT_EQ(m_file.SetPosition64(-1), 0);
    EXPECT_EQ(m_file.GetPosition64(), 1000);
    EXPECT_TRUE(FailedWith(m_file, m_file.SetPosition64(1001), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(m_file, m_file.SetPosition64(std::int64_t{1} << 32),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER))
        << "beyond the end, not a position that wraps to 0";
    EXPECT_EQ(m_file.SetSize64(1500), 0);
    EXPECT_EQ(m_file.GetSize64(), 1500);
    EXPECT_EQ(SizeOnDisk(m_path), 1500);
    // The -1 that means the end in SetPosition64 has no such meaning for a size and is refused.
    EXPECT_TRUE(
        FailedWith(m_file, m_file.SetSize64(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
}

TEST_F(EngineWideOperation, SearchesReturnTheOffsetOrNotFound) {
    // Bytes above 250 occur nowhere else in the file.
    const unsigned char marker[8] = {251, 252, 253, 254, 255, 251, 252, 253};
    ASSERT_EQ(m_file.PutByte(marker, 8, 500), 8);
    // There is no Flush after the put, so a search has to find the marker whether its bytes are on
    // disk or still in the window.
    EXPECT_EQ(m_file.FindByte64(marker, 8, 0, -1, 0), 500);
    EXPECT_EQ(m_file.FindBinary64(marker, 2, 4, 0, -1, 0), 500);
    EXPECT_EQ(m_file.FindByte64(marker, 8, 999, -1, ZVX_FIND_REVERSE), 500);
    // One byte past the start of the marker, so a forward search can no longer match it whole.
    EXPECT_EQ(m_file.FindByte64(marker, 8, 501, -1, 0), ZVX_FAILURE_NOTFOUND);
    // The low 32 bits of 2^32 are zero: a start cut to 32 bits would search from 0 and find the
    // marker at 500.
    EXPECT_EQ(m_file.FindByte64(marker, 8, std::int64_t{1} << 32, -1, 0), ZVX_FAILURE_NOTFOUND)
        << "a start beyond the end finds nothing";
    const std::int32_t value = 0x11223344;
    ASSERT_EQ(m_file.PutLong(&value, 1, 200), 1);
    // The result is the offset in bytes, 200, and not the index of the element, which would be 50.
    EXPECT_EQ(m_file.FindLong64(&value, 1, 0, -1, 0), 200);
    // The fourth argument is -1 in the searches above; a 0 there is an invalid parameter and not a
    // search that finds nothing.
    EXPECT_TRUE(FailedWith(m_file, m_file.FindLong64(&value, 1, 0, 0, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
}

TEST_F(EngineWideOperation, RestructuringReturnsTheNewSizeAndTheBytesCopied) {
    // Expanding at 100 by 50 gives 1050 bytes, and shrinking at the same place by the same amount
    // takes out just what was inserted, so the original bytes must be back in order.
    EXPECT_EQ(m_file.Expand64(100, 50), 1050);
    EXPECT_EQ(m_file.Shrink64(100, 50), 1000);
    EXPECT_EQ(ReadWholeFile(m_path), PatternBytes(1000));
    // The 100 bytes from offset 0 are appended at the end, which is what -1 names; the file grows
    // from 1000 to 1100.
    EXPECT_EQ(m_file.Copy64(nullptr, 0, 100, -1, 0), 100);
    EXPECT_EQ(m_file.GetSize64(), 1100);
    EXPECT_TRUE(
        FailedWith(m_file, m_file.Expand64(0, 0), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    // Blocks as large as a 64-bit size overlap within one file, after the source and before it.
    EXPECT_TRUE(FailedWith(m_file, m_file.Copy64(nullptr, 999, INT64_MAX, -1, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(m_file, m_file.Copy64(nullptr, 500, INT64_MAX, 1, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_EQ(m_file.GetSize64(), 1100);
}

// Files of 2^31 bytes and more, sparse.
class EngineLargeFile : public EngineTest {
protected:
    // The low 32 bits are zero, so an offset that lost its high part would land at the beginning
    // of the file, where the tests can tell the difference.
    static constexpr std::int64_t kFourGigabytes = std::int64_t{1} << 32;

    void SetUp() override {
        EngineTest::SetUp();
        m_path = PathOf("sparse.bin");
        // The file is 100 bytes longer than 2^32, which leaves room for the offsets used beyond
        // it. A skip in SetUp also keeps the test body from running.
        if (!MakeSparseFile(m_path, kFourGigabytes + 100)) {
            GTEST_SKIP() << "the file system of " << Folder() << " keeps no sparse files";
        }
    }

    std::string m_path;
};

// Bytes put past 2^31 count for the 32-bit letter before they are written: an inline transfer at
// an offset inside that window is refused as the engines refuse it, from a write run and from a
// read run alike.
TEST_F(EngineLargeFile, ATransferAtAnOffsetSeesTheWindowGrowPastTwoGigabytes) {
    // 2147483640, eight bytes short of 2^31. The puts below start at kEnd - 4 and add 16 bytes, so
    // the data ends at kEnd + 12 = 2147483652, past the 32-bit limit, while the file on disk may
    // still be shorter.
    constexpr std::int32_t kEnd = INT32_MAX - 7;
    const std::int32_t longs[4] = {1, 2, 3, 4};
    std::int32_t value = 0;
    const struct {
        const char *name;
        std::function<std::int32_t(Tresk &)> transfer;
    } cases[] = {
        {"put in the write run", [&](Tresk &f) { return f.PutLong(longs, 1, kEnd - 12); }},
        {"get in a read run",
         [&](Tresk &f) {
             // Nothing is left to read at the end, so 0 elements come back without a failure; what
             // counts is that the object has turned from writing to reading before the transfer at
             // an offset.
             EXPECT_EQ(f.GetLong(&value, 1, -1), 0) << "the end of the file opens a read run";
             return f.GetLong(&value, 1, kEnd - 12);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, as the puts of the previous one may have lengthened the file.
        ASSERT_TRUE(MakeSparseFile(m_path, kEnd));
        Tresk file;
        InitializeAndOpen(file, m_path, ZVX_MODE_RDWR_CLOSE, 64);
        // Loads the window just below the end, so that the offset kEnd - 12 used later lies within
        // it.
        ASSERT_EQ(file.GetLong(&value, 1, kEnd - 16), 1);
        ASSERT_EQ(file.SetPosition(kEnd - 4), 0);
        for (const std::int32_t &one : longs)
            ASSERT_EQ(file.PutLong(&one, 1, -1), 1);
        EXPECT_TRUE(FailedWith(file, c.transfer(file), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
        // The 64-bit size counts the bytes put, written or not, and stays available when the
        // 32-bit transfer is refused.
        EXPECT_EQ(file.GetSize64(), std::int64_t{kEnd} + 12);
    }
}

// The system's failures of the 64-bit seek and size reach the 64-bit operations with their codes.
TEST_F(EngineLargeFile, SeekAndSizeFailuresAboveFourGigabytes) {
    // A failure takes the code of the step that needed the service: SetFilePointer gives
    // ZVX_FAILURE_SETSIZE in a resize but ZVX_FAILURE_SETPOS before a transfer. The 32-bit result
    // of GetLong widens with its sign, so negative codes compare alike for all operations.
    const struct {
        const char *name;
        Service service;
        std::function<std::int64_t(Tresk &)> operation;
        std::int32_t failure;
    } cases[] = {
        {"size", Service::GetFileSize, [](Tresk &f) { return f.GetSize64(); }, ZVX_FAILURE_GETSIZE},
        {"move that asks the size", Service::GetFileSize,
         [](Tresk &f) { return f.SetPosition64(kFourGigabytes + 50); }, ZVX_FAILURE_GETSIZE},
        {"resize", Service::SetFilePointer,
         [](Tresk &f) { return f.SetSize64(kFourGigabytes + 10); }, ZVX_FAILURE_SETSIZE},
        {"search", Service::SetFilePointer,
         [](Tresk &f) {
             const std::int32_t value = 1;
             return f.FindLong64(&value, 1, kFourGigabytes, -1, 0);
         },
         ZVX_FAILURE_SETPOS},
        {"read through an attached handle", Service::SetFilePointer,
         [](Tresk &f) {
             std::int32_t value = 0;
             return f.GetLong(&value, 1, -1);
         },
         ZVX_FAILURE_SETPOS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        // Attached and not opened, because the search and the read have to seek before their
        // block; on a file the object opened itself they would not meet the planned failure.
        InitializeAndAttach(file, m_path, ZVX_MODE_RDWR_CLOSE, 64);
        // Comes before the plan, since SetPosition64 asks for the size and would use up the
        // failure meant for the operation.
        ASSERT_EQ(file.SetPosition64(kFourGigabytes + 20), 0);
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(c.service, 1, ERROR_IO_DEVICE));
        const std::int64_t result = c.operation(file);
        EXPECT_EQ(result, c.failure);
        EXPECT_EQ(file.GetFailure(), c.failure);
        EXPECT_EQ(file.GetError(), static_cast<std::int32_t>(ERROR_IO_DEVICE));
        EXPECT_EQ(faultplan::Calls(c.service), 1u);
    }
}

// Attach asks the handle's position with its high part; the system's refusal fails it -7.
TEST_F(EngineLargeFile, AttachAsksThePositionOfTheHandle) {
    const int fd = open(m_path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Offset 2^32 + 4 has 4 as its low half, so a position taken without its high part would read
    // as 4. The last check looks at just that place.
    ASSERT_EQ(lseek(fd, kFourGigabytes + 4, SEEK_SET), kFourGigabytes + 4);
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 64), 0);
    {
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(faultplan::SystemCall::Seek, 1, EIO));
        EXPECT_TRUE(FailedWith(file, file.Attach(HandleFromDescriptor(fd), "sparse.bin"),
                               ZVX_FAILURE_GETPOS, ERROR_IO_DEVICE));
    }
    // The failed Attach does not spoil the object: the same handle can be attached again once the
    // system answers, without a new Initialize.
    ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "sparse.bin"), 0);
    EXPECT_EQ(file.GetPosition64(), kFourGigabytes + 4);
    const std::int32_t value = 0x7E7E7E7E;
    ASSERT_EQ(file.PutLong(&value, 1, -1), 1);
    // Detach writes the pending value, and the descriptor remains open for the checks with pread.
    ASSERT_EQ(file.Detach(), 0);
    std::int32_t back = 0;
    ASSERT_EQ(pread(fd, &back, 4, kFourGigabytes + 4), 4);
    EXPECT_EQ(back, value);
    ASSERT_EQ(pread(fd, &back, 4, 4), 4);
    EXPECT_EQ(back, 0) << "nothing landed at the low 32 bits of the offset";
    close(fd);
}

}  // namespace
