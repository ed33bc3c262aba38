// Failures in the middle of a move: the first failure is returned, Expand keeps its new size and
// Shrink its old one, and the order of the chunks keeps every byte of the file somewhere. Copies
// between two objects restore both positions and active sizes whatever failed.
#include <algorithm>
#include <functional>
#include <string>

#include "RestructureTest.h"

namespace {

constexpr std::int32_t kSize = 3 * kChunk;
constexpr std::int32_t kDistance = 10;  // bytes inserted or removed at offset 0

// A failure somewhere in a move, and how many bytes the move had taken to their place by then.
struct MoveFault {
    const char *name;
    std::function<void()> arm;
    std::int32_t failure;
    std::int32_t error;
    std::int32_t bytesMoved;
};

class EngineRestructureFailure : public RestructureTest {
protected:
    void SetUp() override {
        RestructureTest::SetUp();
        m_original = RandomBytes(kSize, 2024);
    }

    // Opens the original file, runs the move at offset 0 with the fault armed, checks that it
    // fails as the fault says, and returns the file as the failed move left it.
    Bytes FileAfterFailedMove(const MoveFault &fault,
                              std::int32_t (Tresk::*move)(std::int32_t, std::int32_t)) {
        OpenWith(m_original);
        {
            faultplan::Scope plan;
            fault.arm();
            EXPECT_TRUE(
                FailedWith(m_file, (m_file.*move)(0, kDistance), fault.failure, fault.error));
        }
        return OnDisk();
    }

    Bytes m_original;
};

// Expand(0, 10) takes the room for the growth, then moves the tail last chunk first with a seek
// before each read and each write. After a failure the file has its new size; the moved chunks stand at the end and
// the rest holds the old bytes where they were, so the moved bytes are there twice and none is
// missing.
TEST_F(EngineRestructureFailure, ExpandStoppedInTheMiddleOfItsMove) {
    using faultplan::FailCall;
    using faultplan::ShortenCall;
    const MoveFault faults[] = {
        {"the first read", [] { ASSERT_TRUE(FailCall(Service::ReadFile, 1, ERROR_IO_DEVICE)); },
         ZVX_FAILURE_READ, ERROR_IO_DEVICE, 0},
        {"the second read", [] { ASSERT_TRUE(FailCall(Service::ReadFile, 2, ERROR_IO_DEVICE)); },
         ZVX_FAILURE_READ, ERROR_IO_DEVICE, kChunk},
        {"the third read", [] { ASSERT_TRUE(FailCall(Service::ReadFile, 3, ERROR_IO_DEVICE)); },
         ZVX_FAILURE_READ, ERROR_IO_DEVICE, 2 * kChunk},
        {"the second write", [] { ASSERT_TRUE(FailCall(Service::WriteFile, 2, ERROR_DISK_FULL)); },
         ZVX_FAILURE_WRITE, ERROR_DISK_FULL, kChunk},
        {"a short second read", [] { ASSERT_TRUE(ShortenCall(Service::ReadFile, 2, 1000)); },
         ZVX_FAILURE_READ, ERROR_INVALID_DATA, kChunk},
        {"the second read's seek",
         [] { ASSERT_TRUE(FailCall(Service::SetFilePointer, 3, ERROR_IO_DEVICE)); },
         ZVX_FAILURE_SETPOS, ERROR_IO_DEVICE, kChunk},
        {"the second write's seek",
         [] { ASSERT_TRUE(FailCall(Service::SetFilePointer, 4, ERROR_IO_DEVICE)); },
         ZVX_FAILURE_SETPOS, ERROR_IO_DEVICE, kChunk},
    };
    const std::int32_t newSize = kSize + kDistance;
    for (const MoveFault &fault : faults) {
        SCOPED_TRACE(fault.name);
        const Bytes file = FileAfterFailedMove(fault, &Tresk::Expand);
        ASSERT_EQ(file.size(), static_cast<std::size_t>(newSize));
        const auto moved = static_cast<std::size_t>(fault.bytesMoved);
        const std::size_t kept = std::min<std::size_t>(kSize, newSize - moved);
        EXPECT_TRUE(SameRange(file, 0, m_original, 0, kept)) << "the old bytes in place";
        EXPECT_TRUE(SameRange(file, newSize - moved, m_original, kSize - moved, moved))
            << "the moved chunks at the end";
        EXPECT_EQ(m_file.GetSize(), newSize);
    }
}

// Shrink(0, 10) moves the bytes behind the range first chunk first, then cuts the file: after a
// failure the file keeps its old size, the moved bytes stand at the front and the rest where
// they were.
TEST_F(EngineRestructureFailure, ShrinkStoppedInTheMiddleOfItsMove) {
    using faultplan::FailCall;
    using faultplan::ShortenCall;
    const MoveFault faults[] = {
        {"the first read", [] { ASSERT_TRUE(FailCall(Service::ReadFile, 1, ERROR_IO_DEVICE)); },
         ZVX_FAILURE_READ, ERROR_IO_DEVICE, 0},
        {"the second read", [] { ASSERT_TRUE(FailCall(Service::ReadFile, 2, ERROR_IO_DEVICE)); },
         ZVX_FAILURE_READ, ERROR_IO_DEVICE, kChunk},
        {"the first write", [] { ASSERT_TRUE(FailCall(Service::WriteFile, 1, ERROR_DISK_FULL)); },
         ZVX_FAILURE_WRITE, ERROR_DISK_FULL, 0},
        {"the third write", [] { ASSERT_TRUE(FailCall(Service::WriteFile, 3, ERROR_DISK_FULL)); },
         ZVX_FAILURE_WRITE, ERROR_DISK_FULL, 2 * kChunk},
        {"a short second read", [] { ASSERT_TRUE(ShortenCall(Service::ReadFile, 2, 1000)); },
         ZVX_FAILURE_READ, ERROR_INVALID_DATA, kChunk},
        {"a short second write", [] { ASSERT_TRUE(ShortenCall(Service::WriteFile, 2, 1000)); },
         ZVX_FAILURE_WRITE, ERROR_INVALID_DATA, kChunk + 1000},
        {"the second read's seek",
         [] { ASSERT_TRUE(FailCall(Service::SetFilePointer, 3, ERROR_IO_DEVICE)); },
         ZVX_FAILURE_SETPOS, ERROR_IO_DEVICE, kChunk},
        {"the cut", [] { ASSERT_TRUE(FailCall(Service::SetEndOfFile, 1, ERROR_IO_DEVICE)); },
         ZVX_FAILURE_SETSIZE, ERROR_IO_DEVICE, kSize - kDistance},
    };
    for (const MoveFault &fault : faults) {
        SCOPED_TRACE(fault.name);
        const Bytes file = FileAfterFailedMove(fault, &Tresk::Shrink);
        ASSERT_EQ(file.size(), static_cast<std::size_t>(kSize));
        const auto moved = static_cast<std::size_t>(fault.bytesMoved);
        EXPECT_TRUE(SameRange(file, 0, m_original, kDistance, moved)) << "the moved bytes in front";
        EXPECT_TRUE(SameRange(file, moved, m_original, moved, kSize - moved))
            << "the rest in place";
    }
}

TEST_F(EngineRestructureFailure, AMissingAccessBitStopsTheMoveAtItsFirstTransfer) {
    const Bytes letters = Letters("ABCDEFGH");
    OpenWith(letters, ZVX_MODE_WRITE | ZVX_MODE_CLOSE);
    EXPECT_TRUE(FailedWith(m_file, m_file.Expand(2, 3), ZVX_FAILURE_READ, ERROR_ACCESS_DENIED))
        << "the growth succeeds, the first read fails";
    EXPECT_EQ(OnDisk().size(), 11u);

    OpenWith(letters, ZVX_MODE_READ | ZVX_MODE_CLOSE);
    EXPECT_TRUE(FailedWith(m_file, m_file.Shrink(2, 3), ZVX_FAILURE_WRITE, ERROR_ACCESS_DENIED))
        << "the first write fails";
    EXPECT_EQ(OnDisk(), letters) << "nothing moved";
}

TEST_F(EngineRestructureFailure, CopyWithinOneFileStoppedInTheMiddle) {
    const std::int32_t length = kChunk + kChunk / 2;  // appended in two chunks
    const struct {
        const char *name;
        Service service;
        DWORD nth;
        std::int32_t failure;
        std::int32_t size;
        std::int32_t copied;
    } cases[] = {
        {"the room for the growth", Service::AllocateFileRange, 1, ZVX_FAILURE_SETSIZE, kSize, 0},
        {"the second read", Service::ReadFile, 2, ZVX_FAILURE_READ, kSize + length, kChunk},
        {"the second write", Service::WriteFile, 2, ZVX_FAILURE_WRITE, kSize + length, kChunk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(m_original);
        {
            faultplan::Scope plan;
            ASSERT_TRUE(faultplan::FailCall(c.service, c.nth, ERROR_DISK_FULL));
            EXPECT_TRUE(FailedWith(m_file, m_file.Copy(nullptr, 0, length, -1, 0), c.failure,
                                   ERROR_DISK_FULL));
        }
        const Bytes file = OnDisk();
        ASSERT_EQ(file.size(), static_cast<std::size_t>(c.size));
        EXPECT_TRUE(SameRange(file, 0, m_original, 0, kSize));
        EXPECT_TRUE(SameRange(file, kSize, m_original, 0, static_cast<std::size_t>(c.copied)));
    }
}

// The other object holds 2.5 MiB, copied in chunks of 1 MiB through windows of 16 KiB; each chunk
// takes two system reads (its whole windows but the last straight into the chunk, then the last
// window), so that a failure of the third read comes after a whole chunk has gone through.
class EngineRestructureBetweenFailure : public EngineRestructureFailure {
protected:
    void SetUp() override {
        EngineRestructureFailure::SetUp();
        m_otherBytes = RandomBytes(2 * kChunk + kChunk / 2, 5);
        m_otherPath = MakeFile("other.bin", m_otherBytes);
        InitializeAndOpen(m_other, m_otherPath, ZVX_MODE_RDWR_CLOSE, 16384);
        OpenWith(Letters("ABCDEFGH"), ZVX_MODE_RDWR_CLOSE, 16384);
        ASSERT_EQ(m_file.SetPosition(3), 0);
        ASSERT_EQ(m_other.SetPosition(70), 0);
        ASSERT_EQ(m_file.SetActiveBufferSize(1000), 0);
        ASSERT_EQ(m_other.SetActiveBufferSize(0), 0);
    }

    void ExpectBothAsTheyWere() {
        EXPECT_EQ(m_file.GetPosition(), 3);
        EXPECT_EQ(m_other.GetPosition(), 70);
        EXPECT_EQ(m_file.GetActiveBufferSize(), 1000);
        EXPECT_EQ(m_other.GetActiveBufferSize(), 0);
    }

    Tresk m_other;
    Bytes m_otherBytes;
    std::string m_otherPath;
};

TEST_F(EngineRestructureBetweenFailure, AReadOfTheOtherObjectFails) {
    {
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::ReadFile, 3, ERROR_IO_DEVICE));
        EXPECT_TRUE(FailedWith(m_file, m_file.Copy(&m_other, 0, -1, 0, 1), ZVX_FAILURE_READ,
                               ERROR_IO_DEVICE))
            << "recorded here with the other object's number";
    }
    ExpectBothAsTheyWere();
    ASSERT_EQ(m_file.Close(), 0);
    const Bytes file = OnDisk();
    EXPECT_EQ(file.size(), m_otherBytes.size()) << "grown before the copy";
    EXPECT_TRUE(SameRange(file, 0, m_otherBytes, 0, kChunk)) << "the first chunk went through";
}

TEST_F(EngineRestructureBetweenFailure, AWriteOfTheOtherObjectFails) {
    ASSERT_EQ(m_file.Close(), 0);
    OpenWith(m_original, ZVX_MODE_RDWR_CLOSE, 16384);
    ASSERT_EQ(m_file.SetPosition(3), 0);
    ASSERT_EQ(m_file.SetActiveBufferSize(1000), 0);
    {
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 100, ERROR_DISK_FULL));
        EXPECT_TRUE(FailedWith(m_file, m_file.Copy(&m_other, 0, kSize, 0, 0), ZVX_FAILURE_WRITE,
                               ERROR_DISK_FULL));
    }
    ExpectBothAsTheyWere();
    ASSERT_EQ(m_other.Close(), 0);
    const Bytes other = ReadWholeFile(m_otherPath);
    EXPECT_EQ(other.size(), static_cast<std::size_t>(kSize)) << "grown before the copy";
    EXPECT_TRUE(SameRange(other, 0, m_original, 0, kChunk)) << "the first chunk went through";
}

TEST_F(EngineRestructureBetweenFailure, TheOtherObjectsSizeOrGrowthFails) {
    const struct {
        const char *name;
        Service service;
        int inbound;
        std::int32_t failure;
    } cases[] = {
        {"the size of the other object as the source", Service::GetFileSize, 1,
         ZVX_FAILURE_GETSIZE},
        {"the growth of the other object as the destination", Service::AllocateFileRange, 0,
         ZVX_FAILURE_SETSIZE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(c.service, 1, ERROR_ACCESS_DENIED));
        EXPECT_TRUE(FailedWith(m_file, m_file.Copy(&m_other, 0, -1, -1, c.inbound), c.failure,
                               ERROR_ACCESS_DENIED));
        ExpectBothAsTheyWere();
    }
}

}  // namespace
