// Failures of the system's file services, reached through the fault plan (and one for real):
// each is reported with its code and the system's error number, and nothing is lost where the
// engine promises so.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "EngineTest.h"

namespace {

constexpr std::int32_t kValue = 0x31323334;

// SetUp gives every test a fresh 1000-byte file and keeps the same bytes in m_original. Whatever
// the object did is then judged from the disk: equality with m_original proves that nothing was
// written, equality with WithValueAt that exactly the four bytes of kValue were. m_file is left
// uninitialized here, because the tests need different modes and ways of binding it.
class EngineSystemFailure : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_original = PatternBytes(1000);
        m_path = MakeFile("data.bin", m_original);
    }

    // The original bytes with kValue stored at the offset.
    Bytes WithValueAt(std::size_t offset) const {
        // A copy is changed, so m_original stays the reference for later comparisons. The offset
        // plus 4 has to stay within the 1000 bytes; memcpy checks nothing. The value goes in with
        // the machine's own byte order, the form PutLong has to leave in the file for the
        // comparisons to hold.
        Bytes bytes = m_original;
        std::memcpy(bytes.data() + offset, &kValue, sizeof(kValue));
        return bytes;
    }

    // The descriptor starts out as the test's own. After Detach it is still open and the test
    // closes it; after Close on the object it is gone.
    int OpenDescriptor() const { return open(m_path.c_str(), O_RDWR | O_CLOEXEC); }

    Bytes m_original;
    std::string m_path;
    TreskProbe m_file;
};

// The call count is the real proof here: a second attempt after ERROR_ACCESS_DENIED would raise it
// to 2. It would also succeed, since the plan covers the first call alone, and Open would then
// report no failure.
TEST_F(EngineSystemFailure, OpenFailsWithTheSystemsNumberAndNoRetry) {
    ASSERT_EQ(m_file.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::FailCall(Service::CreateFile, 1, ERROR_ACCESS_DENIED));
    EXPECT_TRUE(FailedWith(m_file, m_file.Open(m_path.c_str(), 0, 0, 5), ZVX_FAILURE_OPEN,
                           ERROR_ACCESS_DENIED));
    EXPECT_EQ(faultplan::Calls(Service::CreateFile), 1u)
        << "only sharing violations are waited out";
    EXPECT_EQ(m_file.GetFile(), INVALID_HANDLE_VALUE);
}

// Close has two things to do with a pending window: write it back, then close the handle. The plan
// spoils the second, so the value must already be on disk although Close reports a failure, and
// the object must not keep a handle that the system has released.
TEST_F(EngineSystemFailure, CloseFailureStillLetsTheFileGoAfterWritingTheWindow) {
    const int fd = OpenDescriptor();
    ASSERT_EQ(m_file.Initialize(ZVX_MODE_RDWR, 512), 0);
    ASSERT_EQ(m_file.Attach(HandleFromDescriptor(fd), "data.bin"), 0);
    ASSERT_EQ(m_file.PutLong(&kValue, 1, 8), 1);
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::FailCall(Service::CloseHandle, 1, ERROR_IO_DEVICE));
    EXPECT_TRUE(FailedWith(m_file, m_file.Close(), ZVX_FAILURE_CLOSE, ERROR_IO_DEVICE));
    EXPECT_EQ(m_file.GetFile(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadWholeFile(m_path), WithValueAt(8));
    // fcntl answers -1 for a descriptor that is no longer open, so this asks the system itself
    // instead of relying on what the object says about its handle.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "a failed close still releases the descriptor";
}

// The write-back succeeds, the system flush after it fails, and for Close the handle's closing
// fails as well. The two planned failures carry different numbers, so a later ERROR_IO_DEVICE
// overwriting the earlier ERROR_DISK_FULL would be noticed.
TEST_F(EngineSystemFailure, SystemFlushFailureInDetachAndClose) {
    const struct {
        const char *name;
        bool close;
    } cases[] = {{"Detach", false}, {"Close", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = OpenDescriptor();
        TreskProbe file;
        ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 512), 0);
        ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "data.bin"), 0);
        ASSERT_EQ(file.PutLong(&kValue, 1, 8), 1);
        // Declared after file and so destroyed before it: in the Detach case the planned
        // CloseHandle failure is still unused at the end of the pass, and it must not outlive this
        // case.
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::FlushFileBuffers, 1, ERROR_DISK_FULL));
        ASSERT_TRUE(faultplan::FailCall(Service::CloseHandle, 1, ERROR_IO_DEVICE));
        const std::int32_t result = c.close ? file.Close() : file.Detach();
        EXPECT_TRUE(FailedWith(file, result, ZVX_FAILURE_FLUSH, ERROR_DISK_FULL))
            << "the first failure wins";
        EXPECT_EQ(file.GetFile(), INVALID_HANDLE_VALUE);
        // Close goes on to close the handle after the failed flush; Detach must not touch
        // CloseHandle, since the descriptor remains the test's.
        EXPECT_EQ(faultplan::Calls(Service::CloseHandle), c.close ? 1u : 0u);
        EXPECT_EQ(ReadWholeFile(m_path), WithValueAt(8));
        close(fd);
    }
}

// Only an attached handle is sought before a block transfer; one the object opened is not.
TEST_F(EngineSystemFailure, ReadFailureLeavesThePosition) {
    // The field at defaults to -1, which reads at the current position; the rows with 8 name the
    // offset themselves. A seek row for an opened file would not work: no seek takes place there,
    // so the planned failure would not be met and the read would succeed.
    const struct {
        const char *name;
        Service service;
        std::int32_t failure;
        bool attached;
        std::int32_t at = -1;  // where the read is asked for
    } cases[] = {{"read", Service::ReadFile, ZVX_FAILURE_READ, false},
                 {"read, attached", Service::ReadFile, ZVX_FAILURE_READ, true},
                 {"read at an offset", Service::ReadFile, ZVX_FAILURE_READ, false, 8},
                 {"read at an offset, attached", Service::ReadFile, ZVX_FAILURE_READ, true, 8},
                 {"seek, attached", Service::SetFilePointer, ZVX_FAILURE_SETPOS, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TreskProbe file;
        if (c.attached) {
            InitializeAndAttach(file, m_path);
        } else {
            InitializeAndOpen(file, m_path);
        }
        // Done before the plan is made, so the first call of the service that the plan counts
        // belongs to the read.
        ASSERT_EQ(file.SetPosition(8), 0);
        std::int32_t value = 0;
        {
            faultplan::Scope plan;
            ASSERT_TRUE(faultplan::FailCall(c.service, 1, ERROR_IO_DEVICE));
            EXPECT_TRUE(
                FailedWith(file, file.GetLong(&value, 1, c.at), c.failure, ERROR_IO_DEVICE));
        }
        EXPECT_EQ(file.GetPosition(), 8);
        // With the plan gone, the same read at the current position must deliver bytes 8 to 11.
        // This shows that the failed attempt neither moved the position nor left a window that
        // passes for loaded.
        ASSERT_EQ(file.GetLong(&value, 1, -1), 1);
        EXPECT_EQ(std::memcmp(&value, m_original.data() + 8, 4), 0);
    }
}

TEST_F(EngineSystemFailure, WriteBackFailureKeepsTheWindowForTheNextFlush) {
    const struct {
        const char *name;
        Service service;
        std::int32_t failure;
        bool attached;
    } cases[] = {{"write", Service::WriteFile, ZVX_FAILURE_WRITE, false},
                 {"write, attached", Service::WriteFile, ZVX_FAILURE_WRITE, true},
                 {"seek, attached", Service::SetFilePointer, ZVX_FAILURE_SETPOS, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended with kValue written at 500; without restoring the file, the
        // check that a failed flush writes nothing would fail from the second case on.
        ASSERT_TRUE(WriteWholeFile(m_path, m_original));
        TreskProbe file;
        if (c.attached) {
            InitializeAndAttach(file, m_path);
        } else {
            InitializeAndOpen(file, m_path);
        }
        unsigned char byte = 0;
        ASSERT_EQ(file.GetByte(&byte, 1, 0), 1);
        // The four bytes stay in the window for now, and the position moves to 504. The disk still
        // holds the original until a flush gets through.
        ASSERT_EQ(file.PutLong(&kValue, 1, 500), 1);
        {
            faultplan::Scope plan;
            ASSERT_TRUE(faultplan::FailCall(c.service, 1, ERROR_DISK_FULL));
            EXPECT_TRUE(FailedWith(file, file.Flush(), c.failure, ERROR_DISK_FULL));
        }
        // Dirty after the failure is the rule the test is about: were the mark cleared, the next
        // Flush would have nothing to do and the value would be lost while Flush returned 0.
        EXPECT_TRUE(file.IsDirty());
        EXPECT_EQ(ReadWholeFile(m_path), m_original);
        // A new Scope counts from zero again, so the 1 below is the write of the second Flush
        // alone, without the failed one before it.
        faultplan::Scope plan;
        EXPECT_EQ(file.Flush(), 0);
        EXPECT_EQ(faultplan::Calls(Service::WriteFile), 1u);
        EXPECT_EQ(ReadWholeFile(m_path), WithValueAt(500));
        // 500 plus the 4 bytes put: neither the failed flush nor the successful one moves the
        // position.
        EXPECT_EQ(file.GetPosition(), 504);
    }
}

TEST_F(EngineSystemFailure, AFailedWriteBackKeepsThePositionOfAMove) {
    TreskProbe file;
    // With a window of 16 bytes, a move from 104 to 500 leaves the window and has to write it back
    // first. With a large one the move could stay inside it and meet no write at all.
    InitializeAndOpen(file, m_path, ZVX_MODE_RDWR_CLOSE, 16);
    ASSERT_EQ(file.PutLong(&kValue, 1, 100), 1);
    {
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
        // Two failures are planned because both moves try the write-back: SetPosition meets the
        // first, Skip the second. That Skip fails too shows that the window was still pending
        // after SetPosition gave up.
        ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 2, ERROR_DISK_FULL));
        EXPECT_TRUE(FailedWith(file, file.SetPosition(500), ZVX_FAILURE_WRITE, ERROR_DISK_FULL));
        EXPECT_EQ(file.GetPosition(), 104);
        EXPECT_TRUE(FailedWith(file, file.Skip(300), ZVX_FAILURE_WRITE, ERROR_DISK_FULL));
        // Skip would have gone to 404; the position stays 104, the end of the put at 100, so a
        // caller can repeat the move.
        EXPECT_EQ(file.GetPosition(), 104);
    }
    // No Flush follows: the move itself writes the window out, as the file's contents show.
    EXPECT_EQ(file.SetPosition(500), 0);
    EXPECT_EQ(ReadWholeFile(m_path), WithValueAt(100));
}

// Attach asks the system where the handle stands, and that question is made to fail. The object
// reports ZVX_FAILURE_GETPOS but keeps the handle, so a failed Attach does not mean that the
// object is unbound.
TEST_F(EngineSystemFailure, UnreadablePositionKeepsTheHandleBound) {
    const int fd = OpenDescriptor();
    ASSERT_EQ(m_file.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::FailCall(Service::SetFilePointer, 1, ERROR_INVALID_HANDLE));
    EXPECT_TRUE(FailedWith(m_file, m_file.Attach(HandleFromDescriptor(fd), "data.bin"),
                           ZVX_FAILURE_GETPOS, ERROR_INVALID_HANDLE));
    EXPECT_EQ(m_file.GetFile(), HandleFromDescriptor(fd));
}

// GetSize, both moves and a put at an explicit offset ask the system for the size. The targets 10,
// 30 and 0 all lie well within the 1000 bytes, so the size is asked even where the move would have
// been valid, and the position stays 20 throughout.
TEST_F(EngineSystemFailure, SizeFailureStopsEverythingThatNeedsTheSize) {
    InitializeAndOpen(m_file, m_path);
    ASSERT_EQ(m_file.SetPosition(20), 0);
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::FailCall(Service::GetFileSize, 1, ERROR_ACCESS_DENIED));
    EXPECT_TRUE(FailedWith(m_file, m_file.GetSize(), ZVX_FAILURE_GETSIZE, ERROR_ACCESS_DENIED));
    // Armed anew before each operation, with 1 again: the number counts calls from the arming on,
    // not from the start of the Scope. The error number differs from the first one, so a stale
    // ERROR_ACCESS_DENIED would be noticed.
    ASSERT_TRUE(faultplan::FailCall(Service::GetFileSize, 1, ERROR_IO_DEVICE));
    EXPECT_TRUE(FailedWith(m_file, m_file.SetPosition(10), ZVX_FAILURE_GETSIZE, ERROR_IO_DEVICE));
    ASSERT_TRUE(faultplan::FailCall(Service::GetFileSize, 1, ERROR_IO_DEVICE));
    EXPECT_TRUE(FailedWith(m_file, m_file.Skip(10), ZVX_FAILURE_GETSIZE, ERROR_IO_DEVICE));
    ASSERT_TRUE(faultplan::FailCall(Service::GetFileSize, 1, ERROR_IO_DEVICE));
    EXPECT_TRUE(
        FailedWith(m_file, m_file.PutLong(&kValue, 1, 0), ZVX_FAILURE_GETSIZE, ERROR_IO_DEVICE));
    EXPECT_EQ(m_file.GetPosition(), 20);
}

TEST_F(EngineSystemFailure, FilesOfTwoGigabytesAreOutOfRange) {
    // The border of a signed 32-bit result: 2147483647 is still returned as the size, while
    // 2147483648 is one too many and would turn negative. It is reported as a failure with
    // ERROR_FILE_TOO_LARGE instead.
    const struct {
        off_t size;
        std::int32_t result;
    } cases[] = {{INT32_MAX, INT32_MAX}, {off_t{1} << 31, ZVX_FAILURE_GETSIZE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = PathOf("sparse.bin");
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // Sets the length without writing data, so a file system that keeps sparse files needs
        // hardly any space for the two gigabytes.
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        close(fd);
        Tresk file;
        InitializeAndOpen(file, path, ZVX_MODE_READ | ZVX_MODE_CLOSE);
        EXPECT_EQ(file.GetSize(), c.result);
        if (c.result < 0) {
            EXPECT_EQ(file.GetError(), static_cast<std::int32_t>(ERROR_FILE_TOO_LARGE));
            // Position 0 exists in every file, yet the 32-bit move is refused, because it needs
            // the size and the size does not fit.
            EXPECT_TRUE(
                FailedWith(file, file.SetPosition(0), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
        }
        ASSERT_EQ(file.Close(), 0);
        unlink(path.c_str());
    }
}

// A handle may stand anywhere: the window starts at its position, beyond 2^31 too.
TEST_F(EngineSystemFailure, AHandlePositionedPastTwoGigabytesAttachesThere) {
    const std::string path = PathOf("sparse.bin");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The file reaches 100 bytes past 2^31, so the four bytes put at 2^31 + 10 lie inside it and
    // are zero until the flush.
    ASSERT_EQ(ftruncate(fd, (off_t{1} << 31) + 100), 0);
    ASSERT_EQ(lseek(fd, (off_t{1} << 31) + 10, SEEK_SET), (off_t{1} << 31) + 10);
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 512), 0);
    ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "sparse.bin"), 0);
    EXPECT_EQ(file.GetPosition64(), (std::int64_t{1} << 31) + 10);
    // The 64-bit query returns 2147483658; the 32-bit one cannot express it and must fail rather
    // than return a wrapped value.
    EXPECT_TRUE(FailedWith(file, file.GetPosition(), ZVX_FAILURE_GETPOS, ERROR_FILE_TOO_LARGE));
    const std::int32_t value = 0x5A5A5A5A;
    ASSERT_EQ(file.PutLong(&value, 1, -1), 1);
    ASSERT_EQ(file.Flush(), 0);
    std::int32_t back = 0;
    // pread takes its own offset and leaves the descriptor's alone, so the check depends neither
    // on where the object left the handle nor on its window.
    ASSERT_EQ(pread(fd, &back, 4, (off_t{1} << 31) + 10), 4);
    EXPECT_EQ(back, value);
    file.Detach();
    close(fd);
}

TEST_F(EngineSystemFailure, ResizeFailure) {
    // SetSize seeks to the new end and then sets the end of file there. A failure in either step
    // is reported as ZVX_FAILURE_SETSIZE, not as the seek's own code, and the file keeps its 1000
    // bytes.
    const struct {
        const char *name;
        Service service;
    } cases[] = {{"seek", Service::SetFilePointer}, {"end of file", Service::SetEndOfFile}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TreskProbe file;
        InitializeAndOpen(file, m_path);
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(c.service, 1, ERROR_DISK_FULL));
        EXPECT_TRUE(FailedWith(file, file.SetSize(10), ZVX_FAILURE_SETSIZE, ERROR_DISK_FULL));
        EXPECT_EQ(SizeOnDisk(m_path), 1000);
    }
}

// A smaller active size cannot take effect while bytes wait in the window, so they are written
// first. When that fails, the size has to stay at 16384 and the window dirty; applying the new
// size anyway would drop the pending bytes.
TEST_F(EngineSystemFailure, ShrinkingTheActiveSizeKeepsTheOldSizeWhenTheWriteBackFails) {
    InitializeAndOpen(m_file, m_path);
    ASSERT_EQ(m_file.PutLong(&kValue, 1, 0), 1);
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
    EXPECT_TRUE(
        FailedWith(m_file, m_file.SetActiveBufferSize(0), ZVX_FAILURE_WRITE, ERROR_DISK_FULL));
    EXPECT_EQ(m_file.GetActiveBufferSize(), 16384);
    EXPECT_TRUE(m_file.IsDirty());
}

// With an active size of 0 a put writes through at once, so the write's failure comes back from
// PutLong itself. The elements are nevertheless held: a later Flush writes them at 40, and the put
// need not be repeated.
TEST_F(EngineSystemFailure, UnbufferedPutKeepsItsElementsWhenTheWriteBackFails) {
    InitializeAndOpen(m_file, m_path);
    ASSERT_EQ(m_file.SetActiveBufferSize(0), 0);
    {
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
        EXPECT_TRUE(
            FailedWith(m_file, m_file.PutLong(&kValue, 1, 40), ZVX_FAILURE_WRITE, ERROR_DISK_FULL));
    }
    EXPECT_TRUE(m_file.IsDirty());
    EXPECT_EQ(ReadWholeFile(m_path), m_original);
    EXPECT_EQ(m_file.Flush(), 0);
    EXPECT_EQ(ReadWholeFile(m_path), WithValueAt(40));
}

// Detach gives up the handle whatever happens, so here the pending bytes are lost, unlike after a
// failed Flush. A caller who cannot afford that has to call Flush first and detach once it returns
// 0.
TEST_F(EngineSystemFailure, AFailedWriteBackInDetachLosesTheBytesButLetsTheFileGo) {
    const int fd = OpenDescriptor();
    ASSERT_EQ(m_file.Initialize(ZVX_MODE_RDWR, 512), 0);
    ASSERT_EQ(m_file.Attach(HandleFromDescriptor(fd), "data.bin"), 0);
    ASSERT_EQ(m_file.PutLong(&kValue, 1, 8), 1);
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
    EXPECT_TRUE(FailedWith(m_file, m_file.Detach(), ZVX_FAILURE_WRITE, ERROR_DISK_FULL));
    EXPECT_EQ(m_file.GetFile(), INVALID_HANDLE_VALUE);
    // The failed write does not cut Detach short: the system flush is still asked for, and the
    // result remains that of the write, the first failure.
    EXPECT_EQ(faultplan::Calls(Service::FlushFileBuffers), 1u);
    EXPECT_EQ(ReadWholeFile(m_path), m_original);
    close(fd);
}

// Faults of the system calls under the services: each step records the Windows number that the
// system call's errno becomes.
TEST_F(EngineSystemFailure, SystemCallFaultsAreRecordedWithTheirWindowsNumbers) {
    using faultplan::SystemCall;
    // Some steps capture it by reference, so it is declared ahead of the table and outlives the
    // stored functions.
    std::int32_t value = 0;
    const struct {
        const char *name;
        bool bound;  // whether the file is open before the planned call
        SystemCall call;
        int error;
        std::function<std::int32_t(Tresk &, const std::string &)> step;
        std::int32_t failure;
        std::int32_t windowsError;
    } cases[] = {
        {"open", false, SystemCall::Open, EMFILE,
         [](Tresk &f, const std::string &path) { return f.Open(path.c_str(), 0, 0, 0); },
         ZVX_FAILURE_OPEN, ERROR_TOO_MANY_OPEN_FILES},
        {"open", false, SystemCall::Open, EACCES,
         [](Tresk &f, const std::string &path) { return f.Open(path.c_str(), 0, 0, 0); },
         ZVX_FAILURE_OPEN, ERROR_ACCESS_DENIED},
        {"read", true, SystemCall::Read, EIO,
         [&](Tresk &f, const std::string &) { return f.GetLong(&value, 1, 8); }, ZVX_FAILURE_READ,
         ERROR_IO_DEVICE},
        // Blocks of an opened file move at their offsets; a resize still seeks. The system refuses
        // an offset beyond its largest file so.
        {"seek", true, SystemCall::Seek, EINVAL,
         [](Tresk &f, const std::string &) { return f.SetSize(2000); }, ZVX_FAILURE_SETSIZE,
         ERROR_FILE_TOO_LARGE},
        {"write", true, SystemCall::Write, ENOSPC,
         [](Tresk &f, const std::string &) {
             // The put stays in the window, so it takes the Flush to reach write(2). A failing put
             // is handed on as it is, or the flush's result would hide it.
             const std::int32_t put = f.PutLong(&kValue, 1, 8);
             return put < 0 ? put : f.Flush();
         },
         ZVX_FAILURE_WRITE, ERROR_DISK_FULL},
        {"size", true, SystemCall::Stat, EIO,
         [](Tresk &f, const std::string &) { return f.GetSize(); }, ZVX_FAILURE_GETSIZE,
         ERROR_IO_DEVICE},
        {"resize", true, SystemCall::Truncate, EFBIG,
         [](Tresk &f, const std::string &) { return f.SetSize(2000); }, ZVX_FAILURE_SETSIZE,
         ERROR_FILE_TOO_LARGE},
        {"file check", true, SystemCall::StatPath, EACCES,
         [&](Tresk &f, const std::string &path) {
             std::int32_t attributes = 0;
             return f.CheckFile(path.c_str(), &attributes);
         },
         ZVX_FAILURE_FILE, ERROR_ACCESS_DENIED},
        {"time stamp", true, SystemCall::StatTimes, EIO,
         [&](Tresk &f, const std::string &) {
             // One structure serves for all three times, since the step is expected to fail and
             // the values are not looked at.
             SYSTEMTIME time{};
             return f.GetTimeStamp(&time, &time, &time);
         },
         ZVX_FAILURE_STAT, ERROR_IO_DEVICE},
        {"flush before closing", true, SystemCall::Sync, EIO,
         [](Tresk &f, const std::string &) { return f.Close(); }, ZVX_FAILURE_FLUSH,
         ERROR_IO_DEVICE},
        {"close", true, SystemCall::Close, EIO,
         [](Tresk &f, const std::string &) { return f.Close(); }, ZVX_FAILURE_CLOSE,
         ERROR_IO_DEVICE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << ", errno " << c.error);
        TreskProbe file;
        if (c.bound) {
            InitializeAndOpen(file, m_path);
        } else {
            // Here the step is Open itself, so the object is prepared but not bound.
            ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
        }
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(c.call, 1, c.error));
        EXPECT_TRUE(FailedWith(file, c.step(file, m_path), c.failure, c.windowsError));
        // The faulty system call is made once and not repeated. For close this matters most: the
        // descriptor may already be released, and a second close could hit a descriptor opened in
        // between.
        EXPECT_EQ(faultplan::Calls(c.call), 1u);
    }
}

// The write-back's write(2) moves part of the window and the next one fails: the failure is
// recorded, the part stays written, and the window stays to be written whole.
TEST_F(EngineSystemFailure, AWriteBackCutShortThatThenFailsIsWrittenWholeLater) {
    using faultplan::SystemCall;
    const std::vector<std::int32_t> values(100, kValue);
    const std::size_t bytes = values.size() * sizeof(std::int32_t);
    Bytes whole = m_original;
    std::memcpy(whole.data() + 8, values.data(), bytes);
    Bytes part = m_original;
    // 100 bytes are 25 of the 100 values: after the shortened write, offsets 8 to 107 are new and
    // the rest of the file is still the original.
    std::memcpy(part.data() + 8, values.data(), 100);
    InitializeAndOpen(m_file, m_path);
    ASSERT_EQ(m_file.PutLong(values.data(), 100, 8), 100);
    {
        faultplan::Scope plan;
        // The first write(2) moves 100 of the 400 bytes, and the second, meant for the remaining
        // 300, fails. Both calls belong to a single Flush.
        ASSERT_TRUE(faultplan::ShortenCall(SystemCall::Write, 1, 100));
        ASSERT_TRUE(faultplan::FailCall(SystemCall::Write, 2, ENOSPC));
        EXPECT_TRUE(FailedWith(m_file, m_file.Flush(), ZVX_FAILURE_WRITE, ERROR_DISK_FULL));
        EXPECT_EQ(faultplan::Calls(SystemCall::Write), 2u);
    }
    // The whole window counts as unwritten, not just its missing part. Writing the first 100 bytes
    // again is harmless, as they go to the same offsets.
    EXPECT_TRUE(m_file.IsDirty());
    EXPECT_EQ(ReadWholeFile(m_path), part);
    EXPECT_EQ(m_file.Flush(), 0);
    EXPECT_EQ(ReadWholeFile(m_path), whole);
    // 8 + 400 = 408, the end of the put; the partial write has not shifted it.
    EXPECT_EQ(m_file.GetPosition(), static_cast<std::int32_t>(8 + bytes));
}

}  // namespace
