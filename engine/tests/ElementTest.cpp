// The element engines: reads and writes of fixed-width elements in either byte order.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "EngineTest.h"
#include "support/AllocationHook.h"

namespace {

using EngineElements = EngineTest;

// Ten bytes hold two whole 4-byte elements, so a request for three returns 2 and stops at position
// 8. The two leftover bytes are not consumed, and a byte read from the current position still gets
// them.
TEST_F(EngineElements, APartialElementAtTheEndIsLeftUnread) {
    const Bytes original = PatternBytes(10);
    TreskProbe file;
    InitializeAndOpen(file, MakeFile("data.bin", original));
    std::int32_t values[3] = {};
    EXPECT_EQ(file.GetLong(values, 3, 0), 2);
    EXPECT_EQ(std::memcmp(values, original.data(), 8), 0);
    EXPECT_EQ(file.GetPosition(), 8);
    EXPECT_EQ(file.GetTransfer(), 8);
    EXPECT_TRUE(Clean(file));
    EXPECT_TRUE(FailedWith(file, file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    unsigned char rest[2] = {};
    // Position -1 means the current position, here 8, so rest[1] is the byte at offset 9. The
    // refused UnGet before it did not move the position.
    EXPECT_EQ(file.GetByte(rest, 2, -1), 2);
    EXPECT_EQ(rest[1], original[9]);
}

TEST_F(EngineElements, ReadingAtTheEndGivesNothingAndIsNoFailure) {
    Tresk file;
    InitializeAndOpen(file, MakeFile("data.bin", PatternBytes(10)));
    std::int32_t value = 0;
    // Position 10 equals the size and is a valid place to read from, giving 0 elements. Position
    // 11 would be refused as a parameter error.
    EXPECT_EQ(file.GetLong(&value, 1, 10), 0);
    EXPECT_TRUE(Clean(file));
    // A null pointer asks the call to allocate. With nothing read the caller gets null back and
    // has nothing to release.
    std::int32_t *allocated = nullptr;
    allochook::Reset();
    EXPECT_EQ(file.GetLongAlloc(&allocated, 5, -1), 0);
    EXPECT_EQ(allocated, nullptr);
    EXPECT_EQ(allochook::Allocations(), 1u) << "allocated, then released";
    EXPECT_TRUE(Clean(file));
}

TEST_F(EngineElements, AnAllocatingReadHasRoomForTheWholeRequest) {
    Bytes shorts(60);
    for (std::size_t i = 0; i < 30; ++i) {
        // The values run from 1000 down to -1233, so both signs occur among the 30 elements.
        const std::int16_t value = static_cast<std::int16_t>(1000 - 77 * static_cast<int>(i));
        std::memcpy(shorts.data() + 2 * i, &value, 2);
    }
    Tresk file;
    InitializeAndOpen(file, MakeFile("data.bin", shorts));
    std::int16_t *values = nullptr;
    allochook::Reset();
    // The file has 30 elements but 100 are asked for. The single allocation is sized by the
    // request, 100 times 2 bytes, and not by what the file can deliver; the return value tells how
    // many elements are filled.
    ASSERT_EQ(file.GetShortAlloc(&values, 100, 0), 30);
    EXPECT_EQ(allochook::Allocations(), 1u);
    EXPECT_EQ(allochook::LastAllocationSize(), 200u);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(std::memcmp(values, shorts.data(), 60), 0);
    ::operator delete(values);

    std::int16_t given[2] = {};
    // A pointer that is not null is taken as the caller's own buffer: it is filled in place,
    // nothing is allocated and the pointer stays unchanged.
    std::int16_t *into = given;
    allochook::Reset();
    ASSERT_EQ(file.GetShortAlloc(&into, 2, 0), 2);
    EXPECT_EQ(allochook::Allocations(), 0u) << "a given buffer is filled";
    EXPECT_EQ(into, given);
    EXPECT_EQ(std::memcmp(given, shorts.data(), 4), 0);
}

TEST_F(EngineElements, TheModeChoosesTheByteOrderOnDisk) {
    const struct {
        const char *name;
        std::int32_t mode;
        Bytes onDisk;
    } cases[] = {
        {"little-endian", ZVX_MODE_RDWR_CLOSE, {0x04, 0x03, 0x02, 0x01, 0x06, 0x05}},
        {"big-endian", ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}},
    };
    const std::int32_t value = 0x01020304;
    const std::int16_t shortValue = 0x0506;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeFile("order.bin", {});
        Tresk file;
        InitializeAndOpen(file, path, c.mode);
        // Both puts use the current position, so the 4-byte value lands at offsets 0 to 3 and the
        // 2-byte value at 4 and 5. Each element is ordered on its own, not the six bytes as one
        // run.
        ASSERT_EQ(file.PutLong(&value, 1, -1), 1);
        ASSERT_EQ(file.PutShort(&shortValue, 1, -1), 1);
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(ReadWholeFile(path), c.onDisk);

        // The same object is initialized and opened again after Close. Reading in the mode used
        // for writing must undo the swap, so the host values come back in both cases.
        InitializeAndOpen(file, path, c.mode);
        std::int32_t longBack = 0;
        std::int16_t shortBack = 0;
        EXPECT_EQ(file.GetLong(&longBack, 1, 0), 1);
        EXPECT_EQ(file.GetShort(&shortBack, 1, -1), 1);
        EXPECT_EQ(longBack, value);
        EXPECT_EQ(shortBack, shortValue);
    }
}

TEST_F(EngineElements, BigEndianLeavesBytesAndWideElementsAsTheyAre) {
    const std::string path = MakeFile("data.bin", {});
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND);
    const Bytes bytes = PatternBytes(3);
    const Bytes wide = PatternBytes(300);
    const Bytes element = PatternBytes(6);
    ASSERT_EQ(file.PutByte(bytes.data(), 3, -1), 3);
    // The arguments are count, then width: one element of 300 bytes, which is written unswapped,
    // unlike the 6-byte element after it.
    ASSERT_EQ(file.PutBinary(wide.data(), 1, 300, -1), 1);
    ASSERT_EQ(file.PutBinary(element.data(), 1, 6, -1), 1);
    ASSERT_EQ(file.Close(), 0);
    // The file is 309 bytes: 3 single bytes, 300 bytes in their given order, then the 6-byte
    // element back to front.
    Bytes expected = bytes;
    expected.insert(expected.end(), wide.begin(), wide.end());
    expected.insert(expected.end(), element.rbegin(), element.rend());
    EXPECT_EQ(ReadWholeFile(path), expected) << "a 6-byte element is reversed whole";
}

TEST_F(EngineElements, PutDoubleWorksBufferedAndUnbuffered) {
    const double values[] = {1.5, -2.25};
    for (const std::int32_t active : {-1, 0}) {
        SCOPED_TRACE(active);
        const std::string path = MakeFile("doubles.bin", {});
        Tresk file;
        InitializeAndOpen(file, path);
        ASSERT_EQ(file.SetActiveBufferSize(active), 0);
        EXPECT_EQ(file.PutDouble(values, 2, -1), 2);
        // Two doubles of 8 bytes make 16. The count is in bytes while PutDouble returns elements,
        // and it must be the same for both active sizes.
        EXPECT_EQ(file.GetWriteTransfer(), 16);
        ASSERT_EQ(file.Close(), 0);
        const Bytes onDisk = ReadWholeFile(path);
        ASSERT_EQ(onDisk.size(), sizeof(values));
        EXPECT_EQ(std::memcmp(onDisk.data(), values, sizeof(values)), 0);
    }
}

TEST_F(EngineElements, CountsWidthsAndBuffersAreChecked) {
    Tresk file;
    InitializeAndOpen(file, MakeFile("data.bin", PatternBytes(10)));
    unsigned char bytes[4] = {};
    unsigned char *allocated = nullptr;
    const struct {
        const char *name;
        // The calls capture the locals by reference and run later in the loop, so the file and
        // buffers must outlive the table.
        std::function<std::int32_t()> call;
    } cases[] = {
        {"GetByte count 0", [&] { return file.GetByte(bytes, 0, 0); }},
        {"GetByte count -1", [&] { return file.GetByte(bytes, -1, 0); }},
        {"GetByte null", [&] { return file.GetByte(nullptr, 1, 0); }},
        {"GetByteAlloc count 0", [&] { return file.GetByteAlloc(&allocated, 0, 0); }},
        {"GetByteAlloc null", [&] { return file.GetByteAlloc(nullptr, 1, 0); }},
        {"GetBinary width 0", [&] { return file.GetBinary(bytes, 1, 0, 0); }},
        {"PutByte count 0", [&] { return file.PutByte(bytes, 0, 0); }},
        {"PutByte count -1", [&] { return file.PutByte(bytes, -1, 0); }},
        {"PutByte null", [&] { return file.PutByte(nullptr, 1, 0); }},
        {"PutBinary width -1", [&] { return file.PutBinary(bytes, 1, -1, 0); }},
        {"GetByte beyond the end", [&] { return file.GetByte(bytes, 1, 11); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The call is an argument, so it has finished before FailedWith reads the failure state
        // from the same object.
        EXPECT_TRUE(FailedWith(file, c.call(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    }
    // The refused puts must not have changed the size of the file.
    EXPECT_EQ(SizeOnDisk(PathOf("data.bin")), 10);
}

TEST_F(EngineElements, ReadsAndWritesNeedTheirAccessAndAFile) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    std::int32_t value = 0;
    Tresk reader;
    InitializeAndOpen(reader, path, ZVX_MODE_READ | ZVX_MODE_CLOSE);
    EXPECT_TRUE(FailedWith(reader, reader.PutLong(&value, 1, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
    ASSERT_EQ(reader.Close(), 0);
    Tresk writer;
    InitializeAndOpen(writer, path, ZVX_MODE_WRITE | ZVX_MODE_CLOSE);
    EXPECT_TRUE(FailedWith(writer, writer.GetLong(&value, 1, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
    ASSERT_EQ(writer.Close(), 0);
    // The writer has write access, but after Close the missing file is what gets reported: an
    // invalid handle, not an access error.
    EXPECT_TRUE(FailedWith(writer, writer.PutLong(&value, 1, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_HANDLE));
}

TEST_F(EngineElements, PutShortAppendsAtTheSizeButNotBeyond) {
    const std::string path = MakeFile("data.bin", PatternBytes(100));
    Tresk file;
    InitializeAndOpen(file, path);
    const std::int16_t value = 0x2A2B;
    // Position 100 equals the size, which is the furthest a put may start. It grows the file to
    // 102, so the next put at 103 would leave a gap of one byte and is refused.
    EXPECT_EQ(file.PutShort(&value, 1, 100), 1);
    EXPECT_EQ(file.GetSize(), 102);
    EXPECT_TRUE(FailedWith(file, file.PutShort(&value, 1, 103), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(SizeOnDisk(path), 102);
}

TEST_F(EngineElements, APutAfterAFullCleanWindowStartsANewWindowWithoutReading) {
    const Bytes original = PatternBytes(40000);
    const std::string path = MakeFile("data.bin", original);
    Tresk file;
    InitializeAndOpen(file, path);
    Bytes block(16384);
    // This read fills the window exactly with offsets 0 to 16383 and leaves it clean, so the put
    // at 16384 falls just behind it.
    ASSERT_EQ(file.GetByte(block.data(), 16384, 0), 16384);
    const std::int32_t value = 0x7E7D7C7B;
    {
        // The plan starts after the read above, so the counts cover the put alone. Nothing is
        // pending that needs writing, and the new window needs no old file content.
        faultplan::Scope plan;
        ASSERT_EQ(file.PutLong(&value, 1, 16384), 1);
        EXPECT_EQ(faultplan::Calls(Service::ReadFile), 0u);
        EXPECT_EQ(faultplan::Calls(Service::WriteFile), 0u);
    }
    // The new window holds only the four bytes put, not a block loaded around them.
    EXPECT_EQ(file.GetBlockSize(), 4);
    ASSERT_EQ(file.Close(), 0);
    Bytes expected = original;
    std::memcpy(expected.data() + 16384, &value, 4);
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST_F(EngineElements, ReadsSpanSeveralWindows) {
    const Bytes original = PatternBytes(64);
    Tresk file;
    InitializeAndOpen(file, MakeFile("data.bin", original), ZVX_MODE_RDWR_CLOSE, 16);
    std::int32_t values[10] = {};
    faultplan::Scope plan;
    // Ten elements are 40 bytes, offsets 2 to 41. Blocks of 16 start at 2, 18 and 34: one read
    // takes offsets 2 to 33, the other loads 34 to 49.
    ASSERT_EQ(file.GetLong(values, 10, 2), 10);
    EXPECT_EQ(std::memcmp(values, original.data() + 2, 40), 0);
    EXPECT_EQ(faultplan::Calls(Service::ReadFile), 2u)
        << "the whole windows but the last straight into the caller's memory, the last one into "
           "the window";
    EXPECT_EQ(file.GetPosition(), 42);
    EXPECT_EQ(file.GetBlockSize(), 16) << "the window holds the bytes from 34 on";
    // Eight bytes back from 42 is 34, the very start of the window, so the rollback and the read
    // after it need no further system read.
    EXPECT_EQ(file.UnGet(8), 8);
    EXPECT_EQ(faultplan::Calls(Service::ReadFile), 2u) << "rolled back inside the window";
    std::int32_t again[2] = {};
    ASSERT_EQ(file.GetLong(again, 2, -1), 2);
    EXPECT_EQ(std::memcmp(again, original.data() + 34, 8), 0);
}

// 40 bytes through windows of 16: the first system read takes bytes 0 to 31 straight into the
// output, the second loads the window with bytes 32 to 47.
TEST_F(EngineElements, AFailedLoadReleasesTheAllocatedOutput) {
    const struct {
        unsigned failedRead;
        std::int32_t position;
    } cases[] = {{1, 0}, {2, 32}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "read " << c.failedRead << " fails");
        Tresk file;
        InitializeAndOpen(file, MakeFile("data.bin", PatternBytes(64)), ZVX_MODE_RDWR_CLOSE, 16);
        unsigned char *bytes = nullptr;
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::ReadFile, c.failedRead, ERROR_IO_DEVICE));
        EXPECT_TRUE(
            FailedWith(file, file.GetByteAlloc(&bytes, 40, 0), ZVX_FAILURE_READ, ERROR_IO_DEVICE));
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(file.GetPosition(), c.position) << "the bytes taken stay consumed";
        EXPECT_EQ(file.GetBlockSize(), 0);
    }
}

TEST_F(EngineElements, AFailedWriteBackDuringAPutKeepsTheElementsInTheWindow) {
    const std::string path = MakeFile("data.bin", {});
    TreskProbe file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 16);
    const Bytes bytes = PatternBytes(40);
    {
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
        EXPECT_TRUE(FailedWith(file, file.PutByte(bytes.data(), 40, -1), ZVX_FAILURE_WRITE,
                               ERROR_DISK_FULL));
    }
    EXPECT_TRUE(file.IsDirty());
    EXPECT_EQ(SizeOnDisk(path), 0);
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_EQ(ReadWholeFile(path), Bytes(bytes.begin(), bytes.begin() + 16));
}

}  // namespace

// Reads longer than a window take their whole windows but the last straight into the caller's
// memory; the window then holds the request's last block, exactly as if every block had passed
// through it: blocks start where the read started and follow each other.
TEST_F(EngineElements, LongReadsLeaveTheWindowOnTheirLastBlock) {
    constexpr std::int32_t kFile = 200;
    const Bytes original = PatternBytes(kFile);
    const struct {
        std::int32_t active;
        std::int32_t start;
        std::int32_t count;
    } reads[] = {{16, 0, 16},   {16, 0, 17}, {16, 0, 48}, {16, 3, 100},
                 {16, 150, 50}, {5, 7, 61},  {5, 0, 200}, {16, 120, 80}};
    for (const auto &r : reads) {
        SCOPED_TRACE(::testing::Message()
                     << "active " << r.active << ", " << r.count << " bytes from " << r.start);
        Tresk file;
        InitializeAndOpen(file, MakeFile("data.bin", original), ZVX_MODE_RDWR_CLOSE, 16);
        ASSERT_EQ(file.SetActiveBufferSize(r.active), 0);
        Bytes bytes(static_cast<std::size_t>(r.count));
        ASSERT_EQ(file.GetByte(bytes.data(), r.count, r.start), r.count);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), original.begin() + r.start));
        EXPECT_EQ(file.GetTransfer(), r.count);
        EXPECT_EQ(file.GetReadTransfer(), r.count);
        // Subtracting 1 keeps a count that is an exact multiple in its last full block: 48 bytes
        // from 0 give 47 / 16 * 16 = 32, not 48. For 100 bytes from 3 it is 3 + 96 = 99.
        const std::int32_t lastBlock = r.start + (r.count - 1) / r.active * r.active;
        // The end of the file can cut the last block short: 50 bytes from 150 put it at 198, where
        // only 2 bytes remain.
        EXPECT_EQ(file.GetBlockSize(), std::min(r.active, kFile - lastBlock));
        const std::int32_t back = r.start + r.count - lastBlock;
        faultplan::Scope plan;
        // This gives back everything consumed from the last block, which lands exactly on the
        // window's first byte. One block start further off and the rollback would have to load
        // again.
        EXPECT_EQ(file.UnGet(back), back);
        EXPECT_EQ(faultplan::Calls(Service::ReadFile), 0u) << "the last block is in the window";
        EXPECT_EQ(file.GetPosition(), lastBlock);
    }
}

// A read that runs into the end of the file stops there, whole elements only, with an empty
// window at the end, whichever way the blocks came.
TEST_F(EngineElements, LongReadsIntoTheEndOfTheFile) {
    const Bytes original = PatternBytes(103);
    for (const std::int32_t active : {16, 5, 0}) {
        SCOPED_TRACE(::testing::Message() << "active " << active);
        Tresk file;
        InitializeAndOpen(file, MakeFile("data.bin", original), ZVX_MODE_RDWR_CLOSE, 16);
        ASSERT_EQ(file.SetActiveBufferSize(active), 0);
        std::int32_t values[40] = {};
        // From offset 2 there are 101 bytes, which is 25 whole elements and one byte over. The 40
        // elements asked for would need 160.
        ASSERT_EQ(file.GetLong(values, 40, 2), 25);
        EXPECT_EQ(std::memcmp(values, original.data() + 2, 100), 0);
        EXPECT_EQ(file.GetPosition(), 102) << "the partial element is given back";
        EXPECT_EQ(file.GetTransfer(), 100);
        unsigned char last = 0;
        EXPECT_EQ(file.GetByte(&last, 1, -1), 1);
        EXPECT_EQ(last, original[102]);
        // The byte at 102 was the last one, so the position now equals the size and the read
        // returns 0 without recording a failure.
        EXPECT_EQ(file.GetByte(&last, 1, -1), 0);
        EXPECT_TRUE(Clean(file));
    }
}
