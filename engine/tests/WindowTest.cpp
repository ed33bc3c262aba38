// The buffer window: what it holds, when it reaches the file, and the sizes that shape it.
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "EngineTest.h"

namespace {

// The tests drive a file object that buffers one window of the file and check it from three sides:
// the sizes and positions it reports, the number of system calls it makes, and the bytes read back
// from disk apart from the object. A test sets up its file and window first and only then opens a
// fault-plan scope, so the calls of the setup stay out of the counts. Position -1 in the transfer
// calls stands for the current position, which lets a test chain transfers without naming offsets.
constexpr Service kAllServices[] = {
    Service::CreateFile,  Service::ReadFile,     Service::WriteFile,        Service::SetFilePointer,
    Service::GetFileSize, Service::SetEndOfFile, Service::FlushFileBuffers, Service::CloseHandle};

// The sum runs over the services listed above, so a zero shows that not one of them was called,
// size queries and closing included.
DWORD AllCalls() {
    DWORD calls = 0;
    for (const Service service : kAllServices)
        calls += faultplan::Calls(service);
    return calls;
}

// Calls that move the file pointer or bytes.
DWORD TransferCalls() {
    // Size queries, flushes and closing are left out, so a test built on this sum still lets the
    // object ask for the file's size.
    return faultplan::Calls(Service::SetFilePointer) + faultplan::Calls(Service::ReadFile) +
           faultplan::Calls(Service::WriteFile);
}

// Copies the value as it lies in memory, so the expected bytes have the machine's own byte order,
// as PutLong leaves them in the file. The caller must make sure that offset plus count fits,
// because memcpy does not check.
void PutBytesAt(Bytes &bytes, std::size_t offset, const void *source, std::size_t count) {
    std::memcpy(bytes.data() + offset, source, count);
}

using EngineWindow = EngineTest;

TEST_F(EngineWindow, UnwrittenBytesCountInTheSize) {
    const std::string path = MakeFile("data.bin", PatternBytes(100));
    Tresk file;
    InitializeAndOpen(file, path);
    const Bytes tail = PatternBytes(10);
    // Offset 100 is the end of the 100-byte file, so the put extends it: 100 + 10 gives the 110
    // that GetSize must report before anything is written.
    ASSERT_EQ(file.PutByte(tail.data(), 10, 100), 10);
    EXPECT_EQ(file.GetSize(), 110);
    EXPECT_EQ(SizeOnDisk(path), 100);
    ASSERT_EQ(file.Flush(), 0);
    EXPECT_EQ(SizeOnDisk(path), 110);
}

TEST_F(EngineWindow, MovesInsideTheWindowMoveNoBytes) {
    const Bytes original = PatternBytes(1000);
    const std::string path = MakeFile("data.bin", original);
    Tresk file;
    InitializeAndOpen(file, path);
    unsigned char byte = 0;
    // One byte is enough to load the block that the later moves stay inside. It is read before the
    // plan opens so that its ReadFile is not counted.
    ASSERT_EQ(file.GetByte(&byte, 1, 0), 1);
    const std::int32_t value = 0x55667788;
    ASSERT_EQ(file.PutLong(&value, 1, 500), 1);

    faultplan::Scope plan;
    // SetPosition returns 0 for success, while Skip returns the distance moved. From 10 the skip
    // of 100 leads to 110, the read there moves on to 111, and UnGet steps back to 110.
    EXPECT_EQ(file.SetPosition(10), 0);
    EXPECT_EQ(file.Skip(100), 100);
    EXPECT_EQ(file.GetByte(&byte, 1, -1), 1);
    EXPECT_EQ(byte, original[110]);
    EXPECT_EQ(file.UnGet(1), 1);
    // Position 600 lies beyond the modified bytes 500 to 503. Leaving them is no reason to write
    // them as long as the window covers the new position.
    EXPECT_EQ(file.SetPosition(600), 0);
    EXPECT_EQ(file.GetPosition(), 600);
    EXPECT_EQ(TransferCalls(), 0u);
    EXPECT_EQ(ReadWholeFile(path), original) << "the modified bytes stay in memory";
}

TEST_F(EngineWindow, WriteBackCoversExactlyTheModifiedBytes) {
    const Bytes original = PatternBytes(40000);
    const std::string path = MakeFile("data.bin", original);
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 16384);
    unsigned char byte = 0;
    // The file has 40000 bytes, so a full block of 16384 fits between offset 16384 and 32768. The
    // block size below confirms that the bytes changed next are already held in memory.
    ASSERT_EQ(file.GetByte(&byte, 1, 16384), 1);
    ASSERT_EQ(file.GetBlockSize(), 16384);

    // Bytes changed behind the object's back inside its window must survive the write-back.
    Bytes expected = original;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const unsigned char outside[] = {0xF1, 0xF2};
    // Offsets 50 and 200 lie on either side of the bytes 100 to 103 that the object will modify. A
    // write-back of the whole window would put its older copies over both.
    ASSERT_EQ(pwrite(fd, outside, 1, 16384 + 50), 1);
    ASSERT_EQ(pwrite(fd, outside + 1, 1, 16384 + 200), 1);
    close(fd);
    expected[16384 + 50] = outside[0];
    expected[16384 + 200] = outside[1];

    const std::int32_t value = 0x11223344;
    ASSERT_EQ(file.PutLong(&value, 1, 16384 + 100), 1);
    PutBytesAt(expected, 16384 + 100, &value, 4);

    faultplan::Scope plan;
    ASSERT_EQ(file.Flush(), 0);
    // One write carries the four modified bytes, and no read is needed to merge them with what the
    // file holds now.
    EXPECT_EQ(faultplan::Calls(Service::WriteFile), 1u);
    EXPECT_EQ(faultplan::Calls(Service::ReadFile), 0u);
    EXPECT_EQ(ReadWholeFile(path), expected);
    EXPECT_EQ(file.GetPosition(), 16384 + 104) << "Flush does not move the position";
    // Flush drops the window as well as writing it, so the next read has to load from the file
    // again.
    EXPECT_EQ(file.GetBlockSize(), 0);
}

TEST_F(EngineWindow, ACleanFullWindowIsRetiredWithoutASystemCall) {
    const Bytes original = PatternBytes(32768);
    const std::string path = MakeFile("data.bin", original);
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 16384);
    Bytes block(16384);
    // Reading exactly one buffer leaves the position at 16384, the end of the window, with nothing
    // modified. The next put therefore cannot go into this window.
    ASSERT_EQ(file.GetByte(block.data(), 16384, 0), 16384);

    const std::int32_t value = 0x0A0B0C0D;
    {
        faultplan::Scope plan;
        // The old window has nothing to write and the new one needs no read, because the put
        // supplies its bytes. All four of them wait in memory, from 16384 to 16387.
        ASSERT_EQ(file.PutLong(&value, 1, -1), 1);
        EXPECT_EQ(AllCalls(), 0u);
    }
    EXPECT_EQ(file.GetPosition(), 16388);
    EXPECT_EQ(file.GetBlockSize(), 4) << "a new window that starts at the put";
    // Close has to write the pending four bytes, so the file is compared only afterwards.
    ASSERT_EQ(file.Close(), 0);
    Bytes expected = original;
    PutBytesAt(expected, 16384, &value, 4);
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST_F(EngineWindow, ActiveBufferSizeStaysWithinTheBuffer) {
    // A request above the buffer size or a negative one gives the whole buffer. Zero is kept as
    // zero and means unbuffered transfers; anything between is taken as asked.
    const struct {
        std::int32_t asked;
        std::int32_t active;
    } cases[] = {{100000, 16384}, {-1, 16384}, {100, 100}, {0, 0}, {16384, 16384}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        Tresk file;
        ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 16384), 0);
        // The value 37 is not the expected result of any case, so a second call that changed
        // nothing could not pass.
        ASSERT_EQ(file.SetActiveBufferSize(37), 0);
        EXPECT_EQ(file.SetActiveBufferSize(c.asked), 0);
        EXPECT_EQ(file.GetActiveBufferSize(), c.active);
        EXPECT_EQ(file.GetBufferSize(), 16384);
    }
    Tresk uninitialised;
    EXPECT_TRUE(FailedWith(uninitialised, uninitialised.SetActiveBufferSize(10),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    EXPECT_TRUE(FailedWith(uninitialised, uninitialised.GetActiveBufferSize(), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
    EXPECT_TRUE(FailedWith(uninitialised, uninitialised.GetBufferSize(), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
}

TEST_F(EngineWindow, ShrinkingTheActiveSizeBelowTheBlockWritesTheWindowBack) {
    const std::string path = MakeFile("data.bin", {});
    Tresk file;
    InitializeAndOpen(file, path);
    const Bytes bytes = PatternBytes(200);
    ASSERT_EQ(file.PutByte(bytes.data(), 200, 0), 200);

    faultplan::Scope plan;
    // A limit of 300 still holds the 200 bytes in the window, so nothing has to move.
    ASSERT_EQ(file.SetActiveBufferSize(300), 0);
    EXPECT_EQ(faultplan::Calls(Service::WriteFile), 0u);
    // A limit of 100 is below the 200 bytes held. The whole window is written in one call, not
    // just the part above the limit, and then dropped, while the position stays at 200.
    ASSERT_EQ(file.SetActiveBufferSize(100), 0);
    EXPECT_EQ(faultplan::Calls(Service::WriteFile), 1u);
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_EQ(file.GetBlockSize(), 0);
    EXPECT_EQ(file.GetPosition(), 200);
}

TEST_F(EngineWindow, TheActiveSizeLimitsBlockLoadsAndZeroLoadsOnlyWhatIsNeeded) {
    const std::string path = MakeFile("data.bin", PatternBytes(1000));
    // Reading four bytes with a limit of 100 loads 100 bytes ahead. With a limit of 0 it loads
    // only the four that were asked for.
    const struct {
        std::int32_t active;
        std::int32_t blockAfterOneLong;
    } cases[] = {{100, 100}, {0, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.active);
        Tresk file;
        InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 512);
        ASSERT_EQ(file.SetActiveBufferSize(c.active), 0);
        std::int32_t value = 0;
        ASSERT_EQ(file.GetLong(&value, 1, 0), 1);
        EXPECT_EQ(file.GetBlockSize(), c.blockAfterOneLong);
    }
}

TEST_F(EngineWindow, UnbufferedReadsLoadTheRestOfTheRequestAtMostABufferAtATime) {
    const Bytes original = PatternBytes(64);
    const std::string path = MakeFile("data.bin", original);
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 16);
    // An active size of 0 stops reading ahead, but the bytes still pass through the 16-byte
    // buffer, which splits the request of 40.
    ASSERT_EQ(file.SetActiveBufferSize(0), 0);
    Bytes got(40);
    faultplan::Scope plan;
    ASSERT_EQ(file.GetByte(got.data(), 40, 0), 40);
    EXPECT_EQ(faultplan::Calls(Service::ReadFile), 3u) << "16 + 16 + 8 bytes";
    EXPECT_EQ(got, Bytes(original.begin(), original.begin() + 40));
    // Only the last load remains in the window: 40 - 32 = 8 bytes.
    EXPECT_EQ(file.GetBlockSize(), 8);
}

TEST_F(EngineWindow, UnbufferedWritesReachTheFileWithEachPut) {
    const std::string path = MakeFile("data.bin", {});
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 512);
    ASSERT_EQ(file.SetActiveBufferSize(0), 0);
    const std::int32_t values[] = {1, 2};
    faultplan::Scope plan;
    for (int i = 0; i < 2; ++i) {
        // Each put writes its own four bytes at once, so the file has 4 bytes after the first and
        // 8 after the second, and the window is empty both times.
        ASSERT_EQ(file.PutLong(&values[i], 1, -1), 1);
        EXPECT_EQ(faultplan::Calls(Service::WriteFile), static_cast<DWORD>(i + 1));
        EXPECT_EQ(SizeOnDisk(path), 4 * (i + 1));
        EXPECT_EQ(file.GetBlockSize(), 0);
    }
}

TEST_F(EngineWindow, GetBlockHandsOutTheWindow) {
    const Bytes original = PatternBytes(100);
    const std::string path = MakeFile("data.bin", original);
    Tresk file;
    InitializeAndOpen(file, path);
    unsigned char *block = nullptr;
    // A count of -1 asks for as much as the window can give, here the whole 100-byte file.
    ASSERT_EQ(file.GetBlock(&block, -1), 100);
    EXPECT_EQ(Bytes(block, block + 100), original);
    EXPECT_EQ(file.GetTransfer(), 100);
    EXPECT_EQ(file.GetPosition(), 100);
    // At the end of the file the result is 0 without a failure, so a loop over blocks can stop on
    // it.
    EXPECT_EQ(file.GetBlock(&block, -1), 0);
    EXPECT_TRUE(Clean(file));

    ASSERT_EQ(file.SetPosition(0), 0);
    ASSERT_EQ(file.GetBlock(&block, 10), 10);
    unsigned char *next = nullptr;
    ASSERT_EQ(file.GetBlock(&next, 10), 10);
    // Both pointers lead into the same window, ten bytes apart. The caller sees the buffer itself
    // and not a copy.
    EXPECT_EQ(next, block + 10);

    const unsigned char changed = 0xCC;
    ASSERT_EQ(file.PutByte(&changed, 1, 20), 1);
    // The put left the position at 21, so it has to go back to 20 to show the changed byte.
    ASSERT_EQ(file.SetPosition(20), 0);
    ASSERT_EQ(file.GetBlock(&block, 1), 1);
    EXPECT_EQ(block[0], changed) << "the window shows unwritten bytes";

    EXPECT_TRUE(
        FailedWith(file, file.GetBlock(nullptr, 1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(
        FailedWith(file, file.GetBlock(&block, 0), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
}

TEST_F(EngineWindow, GetBlockInUnbufferedOrWriteOnlyModeGivesNothing) {
    const std::string path = MakeFile("data.bin", PatternBytes(100));
    Tresk file;
    InitializeAndOpen(file, path);
    ASSERT_EQ(file.SetActiveBufferSize(0), 0);
    unsigned char *block = nullptr;
    // Without buffering there is no window to hand out, which is an empty result and not an error.
    // The write-only object below does fail, because reading is not allowed in its mode.
    EXPECT_EQ(file.GetBlock(&block, -1), 0);
    EXPECT_TRUE(Clean(file));

    Tresk writer;
    InitializeAndOpen(writer, MakeFile("other.bin", PatternBytes(100)), ZVX_MODE_WRITE);
    EXPECT_TRUE(FailedWith(writer, writer.GetBlock(&block, -1), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
}

TEST_F(EngineWindow, ShortReadsLoseNothing) {
    const Bytes original = PatternBytes(1000);
    const std::string path = MakeFile("data.bin", original);
    Tresk file;
    InitializeAndOpen(file, path);
    faultplan::Scope plan;
    // The first ReadFile delivers only 10 of its bytes. The object must ask again for the rest,
    // which accounts for the second call, and must join the parts without a gap.
    ASSERT_TRUE(faultplan::ShortenCall(Service::ReadFile, 1, 10));
    Bytes got(100);
    ASSERT_EQ(file.GetByte(got.data(), 100, 0), 100);
    EXPECT_EQ(got, Bytes(original.begin(), original.begin() + 100));
    EXPECT_EQ(faultplan::Calls(Service::ReadFile), 2u);
}

TEST_F(EngineWindow, FlushNeedsAnInitialisedObjectAndABoundFile) {
    Tresk file;
    // Flush tells two states apart: before Initialize the access is invalid, and after it, with no
    // file bound, the handle is.
    EXPECT_TRUE(FailedWith(file, file.Flush(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    ASSERT_EQ(file.Initialize(ZVX_MODE_READ, 100), 0);
    EXPECT_TRUE(FailedWith(file, file.Flush(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE));
    EXPECT_EQ(file.GetBlockSize(), 0);
}

// A file the object opened moves only through the object: its blocks go to their offsets with no
// seek, and the handle handed out stands where the transfers left it.
TEST_F(EngineWindow, BlocksOfAnOpenedFileNeedNoSeek) {
    const Bytes original = PatternBytes(64);
    const std::string path = MakeFile("data.bin", original);
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 16);
    Bytes got(64);
    faultplan::Scope plan;
    // Sixteen reads of 4 bytes use up four blocks of 16, so ReadFile runs once for every fourth
    // read.
    for (std::size_t at = 0; at < got.size(); at += 4) {
        ASSERT_EQ(file.GetByte(got.data() + at, 4, -1), 4);
    }
    EXPECT_EQ(got, original);
    EXPECT_EQ(faultplan::Calls(Service::ReadFile), 4u);
    EXPECT_EQ(faultplan::Calls(Service::SetFilePointer), 0u) << "four blocks one after the other";

    const Bytes bytes = PatternBytes(32);
    // The 32 bytes cover offsets 8 to 39 and are twice the buffer, so they reach the file as two
    // writes of 16.
    ASSERT_EQ(file.PutByte(bytes.data(), 32, 8), 32);
    ASSERT_EQ(file.Flush(), 0);
    EXPECT_EQ(faultplan::Calls(Service::SetFilePointer), 0u) << "the write back at offset 8";
    EXPECT_EQ(faultplan::Calls(Service::WriteFile), 2u);
    Bytes expected = original;
    std::memcpy(expected.data() + 8, bytes.data(), 32);
    EXPECT_EQ(ReadWholeFile(path), expected);
    // A move by 0 from the current place only reports the pointer: 8 + 32 = 40. This comes last
    // because GetFile hands the handle out, after which the object seeks before its blocks.
    EXPECT_EQ(winapi::SetFilePointer(file.GetFile(), 0, nullptr, winapi::FILE_CURRENT), 40u);
}

// Another holder of the handle may move its pointer between two block loads: an attached handle,
// and one the object opened and then handed out, are always sought.
TEST_F(EngineWindow, AHandleThatOthersMayMoveIsAlwaysSought) {
    const Bytes original = PatternBytes(64);
    const std::string path = MakeFile("data.bin", original);
    for (const bool attached : {true, false}) {
        SCOPED_TRACE(attached ? "attached" : "handed out");
        Tresk file;
        int fd = -1;
        if (attached) {
            fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 16), 0);
            ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "data.bin"), 0);
        } else {
            InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 16);
            fd = DescriptorFromHandle(file.GetFile());
        }
        Bytes got(32);
        // A read of 16 bytes uses up the 16-byte window, so the next read has to load a new block
        // after the pointer was moved.
        ASSERT_EQ(file.GetByte(got.data(), 16, -1), 16);
        // The descriptor shares its pointer with the object's handle. Without a seek the second
        // load would bring bytes 48 to 63 in place of 16 to 31.
        ASSERT_EQ(lseek(fd, 48, SEEK_SET), 48);
        ASSERT_EQ(file.GetByte(got.data() + 16, 16, -1), 16);
        EXPECT_EQ(got, Bytes(original.begin(), original.begin() + 32));
    }
}

}  // namespace
