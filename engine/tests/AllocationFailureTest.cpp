// Allocation failures are results: -1 with error 14, and the object stays usable.
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "EngineTest.h"
#include "support/AllocationHook.h"

namespace {

using EngineAllocation = EngineTest;

// Makes the first allocation inside a braced scope fail and checks what the call leaves behind,
// then usually repeats the call outside the scope to show that the object recovers. The closing
// brace ends the failure, so the state checks and the retry run with memory available. A put of
// one element is the exception: it has to succeed while the hook is armed.
TEST_F(EngineAllocation, InitializeWithoutMemoryLeavesTheObjectUninitialised) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    TreskProbe file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 100), 0);
    {
        // The size must differ from the first 100, since Initialize keeps a buffer of the same
        // size and would have no allocation to fail.
        allochook::Scope failing(1);
        EXPECT_TRUE(FailedWith(file, file.Initialize(ZVX_MODE_RDWR, 200), ZVX_FAILURE_INTERNAL,
                               ERROR_OUTOFMEMORY));
    }
    // The old 100-byte buffer and the mode are gone as well, so the calls below are refused with
    // ERROR_INVALID_ACCESS as on a new object.
    EXPECT_EQ(file.Buffer(), nullptr);
    EXPECT_EQ(file.GetMode(), 0);
    EXPECT_TRUE(FailedWith(file, file.Open(path.c_str(), 0, 0, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_TRUE(FailedWith(file, file.Attach(HandleFromDescriptor(fd), "data.bin"),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    // Attach was refused, so the descriptor still belongs to the test.
    close(fd);
    EXPECT_TRUE(FailedWith(file, file.GetBufferSize(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    std::int32_t value = 0;
    EXPECT_TRUE(
        FailedWith(file, file.GetLong(&value, 1, -1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 200), 0) << "a later Initialize recovers";
    EXPECT_EQ(file.GetBufferSize(), 200);
}

TEST_F(EngineAllocation, AllocatingReadWithoutMemory) {
    Tresk file;
    InitializeAndOpen(file, MakeFile("data.bin", PatternBytes(10)));
    unsigned char *bytes = nullptr;
    {
        allochook::Scope failing(1);
        EXPECT_TRUE(FailedWith(file, file.GetByteAlloc(&bytes, 4, 2), ZVX_FAILURE_INTERNAL,
                               ERROR_OUTOFMEMORY));
    }
    EXPECT_EQ(bytes, nullptr);
    // The move to offset 2 happens although the allocation fails, but no byte is consumed.
    EXPECT_EQ(file.GetPosition(), 2);
    // Position -1 reads from where the object stands, so this retry returns the bytes from offset
    // 2.
    EXPECT_EQ(file.GetByteAlloc(&bytes, 4, -1), 4);
    ::operator delete(bytes);
}

TEST_F(EngineAllocation, BigEndianPutWithoutMemoryWritesNothing) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND);
    // Two elements, because a single one is reversed without an allocation.
    const std::int32_t values[2] = {5, 6};
    {
        allochook::Scope failing(1);
        EXPECT_TRUE(
            FailedWith(file, file.PutLong(values, 2, 10), ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY));
    }
    // A put that had reached the window would give size 18 and a block of 8 bytes.
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.GetBlockSize(), 0);
    EXPECT_EQ(file.PutLong(values, 2, 10), 2);
}

// A single element is reversed without asking for memory.
TEST_F(EngineAllocation, BigEndianPutOfOneElementNeedsNoMemory) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND);
    const std::int32_t value = 0x01020304;
    {
        allochook::Scope failing(1);
        EXPECT_EQ(file.PutLong(&value, 1, 10), 1);
    }
    // Close writes the window back, so the bytes can be read from disk afterwards.
    ASSERT_EQ(file.Close(), 0);
    const Bytes stored = ReadWholeFile(path);
    // The most significant byte comes first, at offset 10 where the old contents ended.
    EXPECT_EQ(Bytes(stored.begin() + 10, stored.end()), (Bytes{1, 2, 3, 4}));
}

TEST_F(EngineAllocation, NameConversionWithoutMemory) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 100), 0);
    // With Unicode calls off, a wide name has to be converted through the code page, which is the
    // allocation that fails.
    file.EnableUnicode(0);
    const std::u16string wide(path.begin(), path.end());
    {
        faultplan::Scope plan;
        allochook::Scope failing(1);
        EXPECT_TRUE(FailedWith(file, file.Open(wide.c_str(), 0, 0, 0), ZVX_FAILURE_INTERNAL,
                               ERROR_OUTOFMEMORY));
        // The conversion fails before the system is asked to open anything.
        EXPECT_EQ(faultplan::Calls(Service::CreateFile), 0u);
    }
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    {
        allochook::Scope failing(1);
        // Attach allocates for its narrow name too, and a failure leaves no handle bound.
        EXPECT_TRUE(FailedWith(file, file.Attach(HandleFromDescriptor(fd), "data.bin"),
                               ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY));
    }
    EXPECT_EQ(file.GetFile(), INVALID_HANDLE_VALUE);
    close(fd);
    EXPECT_EQ(file.Open(wide.c_str(), 0, 0, 0), 0);
}

TEST_F(EngineAllocation, CopyWithoutMemoryLeavesTheTargetUninitialised) {
    TreskProbe source;
    ASSERT_EQ(source.Initialize(ZVX_MODE_RDWR, 100), 0);
    TreskProbe target;
    ASSERT_EQ(target.Initialize(ZVX_MODE_READ, 50), 0);
    {
        allochook::Scope failing(1);
        // Assignment returns no result, so the failure shows only in the target's state and error.
        // The target loses its own 50-byte buffer and mode too.
        target = source;
    }
    EXPECT_EQ(target.GetMode(), 0);
    EXPECT_EQ(target.Buffer(), nullptr);
    EXPECT_EQ(target.GetError(), static_cast<std::int32_t>(ERROR_OUTOFMEMORY));
    EXPECT_EQ(source.GetBufferSize(), 100);
}

}  // namespace
