// Expand, Shrink and Copy, byte for byte: gaps, removals and copies within one file, refusals,
// copies between two objects that leave both as they were, and moves of several chunks.
#include <algorithm>
#include <functional>
#include <string>

#include "RestructureTest.h"
#include "support/AllocationHook.h"

namespace {

// Compares the bytes that Expand, Shrink and Copy leave on disk with contents worked out
// beforehand. The small cases are table rows that start from these eight letters, where a wrong
// offset shows up as a wrong letter; the large ones use random bytes of a few MiB and count system
// reads and writes to see how a move is split. A case first sets the positions and unwritten
// window bytes it cares about, then makes the call, then reads the file back. The tests with a
// second object share a fixture that arranges the state of both objects before a copy and checks
// it afterwards.
const Bytes kEight = Letters("ABCDEFGH");

using EngineRestructure = RestructureTest;

// The gap keeps the bytes that stood there; bytes the file grew by and that no move reached are
// whatever the file system gives, so they are left out of the comparison.
TEST_F(EngineRestructure, ExpandOpensAGapAndMovesTheTail) {
    // For Expand(2, 3) the file grows from 8 to 11 bytes and CDEFGH moves from offset 2 to 5,
    // while offsets 2 to 4 still hold CDE, which gives ABCDE followed by CDEFGH. Position -1
    // stands for the end of the file, so like position 8 it leaves no tail to move and expects 0
    // chunks. The result is the new file size.
    const struct {
        std::int32_t position;
        std::int32_t size;
        std::int32_t result;
        std::string head;  // the file's first bytes
        // Filled in just for Expand(0, 20), where the gap is longer than the old file: the old
        // letters stay at 0 to 7, their copy stands at 20 to 27, and offsets 8 to 19 are not
        // compared.
        std::string tail;  // its last bytes
        DWORD chunks;      // chunks moved
    } cases[] = {
        {2, 3, 11, "ABCDECDEFGH", "", 1},      {0, 2, 10, "ABABCDEFGH", "", 1},
        {0, 8, 16, "ABCDEFGHABCDEFGH", "", 1}, {0, 20, 28, "ABCDEFGH", "ABCDEFGH", 1},
        {7, 1, 9, "ABCDEFGHH", "", 1},         {8, 1, 9, "ABCDEFGH", "", 0},
        {-1, 4, 12, "ABCDEFGH", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "Expand(" << c.position << ", " << c.size << ")");
        OpenWith(kEight);
        // With Expand(2, 3) the letter at offset 5 ends up at offset 8, so a position that
        // followed its byte would be noticed.
        ASSERT_EQ(m_file.SetPosition(5), 0);
        // Opened after the file is set up, so that the counts below cover the Expand alone.
        faultplan::Scope plan;
        EXPECT_EQ(m_file.Expand(c.position, c.size), c.result);
        EXPECT_TRUE(Clean(m_file));
        EXPECT_EQ(faultplan::Calls(Service::ReadFile), c.chunks);
        EXPECT_EQ(faultplan::Calls(Service::WriteFile), c.chunks);
        EXPECT_EQ(m_file.GetPosition(), 5) << "positions do not follow the moved bytes";
        const Bytes file = OnDisk();
        ASSERT_EQ(file.size(), static_cast<std::size_t>(c.result));
        EXPECT_TRUE(SameRange(file, 0, Letters(c.head), 0, c.head.size()));
        // An empty tail makes this a comparison of zero bytes, which leaves the check to the head.
        EXPECT_TRUE(
            SameRange(file, file.size() - c.tail.size(), Letters(c.tail), 0, c.tail.size()));
    }
}

// A range that starts inside the file is removed from its start and clipped at the end: Shrink(6,
// 5) removes two bytes and returns 6. At the end of the file, given as -1 or as 8, the range is
// counted backwards instead, so Shrink(8, 3) drops FGH and Shrink(8, 8) empties the file. A size
// larger than the file then also gives 0 and is no failure.
TEST_F(EngineRestructure, ShrinkRemovesARangeAndClosesTheGap) {
    const struct {
        std::int32_t position;
        std::int32_t size;
        std::int32_t result;
        std::string file;
    } cases[] = {
        {2, 3, 5, "ABFGH"},  {0, 1, 7, "BCDEFGH"}, {-1, 3, 5, "ABCDE"},  {8, 3, 5, "ABCDE"},
        {6, 5, 6, "ABCDEF"}, {5, 3, 5, "ABCDE"},   {7, 1, 7, "ABCDEFG"}, {0, 7, 1, "H"},
        {0, 8, 0, ""},       {0, 100, 0, ""},      {-1, 100, 0, ""},     {8, 8, 0, ""},
        {3, 100, 3, "ABC"},  // a block beyond the end keeps the bytes before it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "Shrink(" << c.position << ", " << c.size << ")");
        OpenWith(kEight);
        // Position 6 tells the two outcomes apart: a result of 7 leaves it at 6, a result of 5
        // pulls it back to 5.
        ASSERT_EQ(m_file.SetPosition(6), 0);
        EXPECT_EQ(m_file.Shrink(c.position, c.size), c.result);
        EXPECT_TRUE(Clean(m_file));
        EXPECT_EQ(OnDisk(), Letters(c.file));
        EXPECT_EQ(m_file.GetPosition(), std::min(6, c.result)) << "a position beyond the new end "
                                                                  "moves to it";
    }
}

// Copy overwrites the destination and returns the number of bytes copied, not the file size:
// Copy(null, 0, 3, -1, 0) returns 3 while the file grows to 11. A size of -1 means the rest of the
// file. That form may overlap a destination in front of it: from offset 2 to 0 it copies six
// bytes, and the old GH stays behind them, giving CDEFGHGH.
TEST_F(EngineRestructure, CopyWithinOneFile) {
    const struct {
        std::int32_t from;
        std::int32_t size;
        std::int32_t to;
        std::int32_t result;
        std::string file;
    } cases[] = {
        {0, 3, -1, 3, "ABCDEFGHABC"}, {4, 4, 0, 4, "EFGHEFGH"},  {2, -1, 0, 6, "CDEFGHGH"},
        {6, -1, 8, 2, "ABCDEFGHGH"},  {0, 2, 7, 2, "ABCDEFGAB"}, {0, 3, 3, 3, "ABCABCGH"},
        {3, 3, 0, 3, "DEFDEFGH"},     {6, 2, 0, 2, "GHCDEFGH"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "Copy(null, " << c.from << ", " << c.size << ", " << c.to << ", 0)");
        OpenWith(kEight);
        ASSERT_EQ(m_file.SetPosition(5), 0);
        EXPECT_EQ(m_file.Copy(nullptr, c.from, c.size, c.to, 0), c.result);
        EXPECT_TRUE(Clean(m_file));
        EXPECT_EQ(OnDisk(), Letters(c.file));
        EXPECT_EQ(m_file.GetPosition(), 5);
    }
    // Passing the object as its own partner has to behave like passing null, and the direction
    // makes no difference because source and destination are the same file.
    for (const int inbound : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "the object itself as the other, inbound " << inbound);
        OpenWith(kEight);
        EXPECT_EQ(m_file.Copy(&m_file, 4, 4, 0, inbound), 4);
        EXPECT_EQ(OnDisk(), Letters("EFGHEFGH"));
        // The ranges 0 to 3 and 2 to 5 share two bytes, so the rule against overlap must hold here
        // too and not just for null.
        EXPECT_TRUE(FailedWith(m_file, m_file.Copy(&m_file, 0, 4, 2, inbound), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_PARAMETER))
            << "overlapping ranges of one file";
    }
}

// These calls are turned down before a byte changes, with ZVX_FAILURE_INTERNAL and an error that
// separates bad arguments from a missing access bit. The overlap test uses the size as given: a
// copy of 5 from offset 6 to 4 is refused because 4 to 8 reaches offset 6, although just two bytes
// could be read. Shrink(-1, 3) on a read-only file has nothing to move, so no failing write would
// reveal the missing bit; the call itself must refuse.
TEST_F(EngineRestructure, RefusalsChangeNothing) {
    const struct {
        const char *name;
        std::int32_t mode;
        std::function<std::int32_t(Tresk &)> call;
        std::int32_t error;
    } cases[] = {
        {"Expand beyond the end", ZVX_MODE_RDWR_CLOSE, [](Tresk &f) { return f.Expand(9, 1); },
         ERROR_INVALID_PARAMETER},
        {"Expand by 0", ZVX_MODE_RDWR_CLOSE, [](Tresk &f) { return f.Expand(2, 0); },
         ERROR_INVALID_PARAMETER},
        {"Expand by a negative size", ZVX_MODE_RDWR_CLOSE, [](Tresk &f) { return f.Expand(2, -3); },
         ERROR_INVALID_PARAMETER},
        {"Shrink beyond the end", ZVX_MODE_RDWR_CLOSE, [](Tresk &f) { return f.Shrink(9, 1); },
         ERROR_INVALID_PARAMETER},
        {"Shrink by 0", ZVX_MODE_RDWR_CLOSE, [](Tresk &f) { return f.Shrink(2, 0); },
         ERROR_INVALID_PARAMETER},
        {"Shrink by a negative size", ZVX_MODE_RDWR_CLOSE, [](Tresk &f) { return f.Shrink(2, -1); },
         ERROR_INVALID_PARAMETER},
        {"Shrink at the end without the write bit", ZVX_MODE_READ | ZVX_MODE_CLOSE,
         [](Tresk &f) { return f.Shrink(-1, 3); }, ERROR_INVALID_ACCESS},
        {"Copy onto an overlapping range after it", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.Copy(nullptr, 0, 4, 2, 0); }, ERROR_INVALID_PARAMETER},
        {"Copy of the rest onto a range after it", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.Copy(nullptr, 0, -1, 2, 0); }, ERROR_INVALID_PARAMETER},
        {"Copy onto an overlapping range before it, by the size given", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.Copy(nullptr, 6, 5, 4, 0); }, ERROR_INVALID_PARAMETER},
        {"Copy onto itself", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.Copy(nullptr, 2, 2, 2, 0); }, ERROR_INVALID_PARAMETER},
        {"Copy to beyond the end", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.Copy(nullptr, 0, 3, 9, 0); }, ERROR_INVALID_PARAMETER},
        {"Copy from the end", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.Copy(nullptr, 8, 1, 0, 0); }, ERROR_INVALID_PARAMETER},
        {"Copy from a negative position", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.Copy(nullptr, -1, 1, 0, 0); }, ERROR_INVALID_PARAMETER},
        {"Copy of 0 bytes", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.Copy(nullptr, 0, 0, 4, 0); }, ERROR_INVALID_PARAMETER},
        {"Copy within a read-only file", ZVX_MODE_READ | ZVX_MODE_CLOSE,
         [](Tresk &f) { return f.Copy(nullptr, 0, 2, 4, 0); }, ERROR_INVALID_ACCESS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(kEight, c.mode);
        EXPECT_TRUE(FailedWith(m_file, c.call(m_file), ZVX_FAILURE_INTERNAL, c.error));
        EXPECT_EQ(OnDisk(), kEight);
    }
    // Initialized but never opened, so the copy must fail on the missing file handle although its
    // arguments are otherwise in range.
    Tresk unbound;
    ASSERT_EQ(unbound.Initialize(ZVX_MODE_RDWR, 64), 0);
    EXPECT_TRUE(FailedWith(unbound, unbound.Copy(nullptr, 0, 1, 0, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_HANDLE));
}

// Bytes still in the window take part in the move, and the window is empty afterwards.
TEST_F(EngineRestructure, TheWindowIsWrittenBackFirst) {
    // Each expected string holds the x where the moved G would be. Expand(2, 3) turns ABCDEFxH
    // into ABCDE and CDEFxH; a move that read the disk without writing the window back first would
    // produce a G there.
    const struct {
        const char *name;
        std::function<std::int32_t(Tresk &)> call;
        std::int32_t result;
        std::string file;
    } cases[] = {
        {"Expand", [](Tresk &f) { return f.Expand(2, 3); }, 11, "ABCDECDEFxH"},
        {"Shrink", [](Tresk &f) { return f.Shrink(2, 3); }, 5, "ABFxH"},
        {"Copy", [](Tresk &f) { return f.Copy(nullptr, 4, 4, 0, 0); }, 4, "EFxHEFxH"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(kEight);
        unsigned char first = 0;
        ASSERT_EQ(m_file.GetByte(&first, 1, 0), 1);  // the window holds the whole file
        const unsigned char x = 'x';
        ASSERT_EQ(m_file.PutByte(&x, 1, 6), 1);
        ASSERT_EQ(m_file.SetPosition(1), 0);
        // Proves that the x is still in the window alone. If it had already reached the disk, the
        // test would pass without any write-back by the call.
        ASSERT_EQ(OnDisk(), kEight);
        EXPECT_EQ(c.call(m_file), c.result);
        EXPECT_EQ(OnDisk(), Letters(c.file));
        EXPECT_EQ(m_file.GetBlockSize(), 0);
        EXPECT_EQ(m_file.GetPosition(), 1);
    }
}

// Growing and shrinking by the same ten bytes must give back the original, although the chunks
// overlap their own destinations: each one moves by 10 bytes and is 1 MiB long.
TEST_F(EngineRestructure, TenBytesInsertedIntoThreeMebibytesAndRemovedAgain) {
    const Bytes original = RandomBytes(3 * kChunk, 99);
    OpenWith(original);
    {
        faultplan::Scope plan;
        ASSERT_EQ(m_file.Expand(0, 10), 3 * kChunk + 10);
        EXPECT_EQ(faultplan::Calls(Service::ReadFile), 3u) << "chunks of 1 MiB";
        EXPECT_EQ(faultplan::Calls(Service::WriteFile), 3u);
    }
    const Bytes expanded = OnDisk();
    ASSERT_EQ(expanded.size(), original.size() + 10);
    EXPECT_TRUE(SameRange(expanded, 0, original, 0, 10)) << "the gap keeps the old bytes";
    EXPECT_TRUE(SameRange(expanded, 10, original, 0, original.size()));

    const Bytes gap = Letters("0123456789");
    // These ten bytes wait in the window until Shrink writes them back, which accounts for the
    // fourth write below. They lie in the removed range, so none of them may appear in the final
    // file.
    ASSERT_EQ(m_file.PutByte(gap.data(), 10, 0), 10);
    {
        // A new scope starts counting again, so the three reads of the Expand are not included.
        faultplan::Scope plan;
        ASSERT_EQ(m_file.Shrink(0, 10), 3 * kChunk);
        EXPECT_EQ(faultplan::Calls(Service::ReadFile), 3u);
        EXPECT_EQ(faultplan::Calls(Service::WriteFile), 4u) << "the gap's bytes, then 3 chunks";
    }
    EXPECT_EQ(OnDisk(), original);
}

// A chunk of 1 MiB that cannot be had is halved: six chunks of 512 KiB for 3 MiB.
TEST_F(EngineRestructure, AChunkThatCannotBeHadIsHalved) {
    // The calls move 3 MiB less one or two bytes, so the sixth chunk of 512 KiB is slightly short
    // and the count is still 6.
    const Bytes original = RandomBytes(3 * kChunk, 7);
    const struct {
        const char *name;
        std::function<std::int32_t(Tresk &)> call;
        std::int32_t result;
        // A function, so that the expected bytes are built when the comparison needs them, after
        // the scope with the failing allocation has ended.
        std::function<Bytes()> expected;
    } cases[] = {
        {"Expand", [](Tresk &f) { return f.Expand(1, 1); }, 3 * kChunk + 1,
         [&] {
             Bytes bytes = original;
             // The one-byte gap at offset 1 keeps its old byte and the tail starts again at offset
             // 2, so original[1] stands there twice.
             bytes.insert(bytes.begin() + 1, original[1]);
             return bytes;
         }},
        {"Shrink", [](Tresk &f) { return f.Shrink(1, 1); }, 3 * kChunk - 1,
         [&] {
             Bytes bytes = original;
             bytes.erase(bytes.begin() + 1);
             return bytes;
         }},
        {"Copy", [](Tresk &f) { return f.Copy(nullptr, 1, -1, 0, 0); }, 3 * kChunk - 1,
         [&] {
             Bytes bytes = original;
             // The file keeps its size: everything from offset 1 moves down by one and the last
             // byte remains, so it appears twice at the end.
             std::copy(original.begin() + 1, original.end(), bytes.begin());
             return bytes;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(original);
        {
            faultplan::Scope plan;
            // Set up after OpenWith, so that the refused allocation falls in the call under test
            // and not in the opening of the file.
            allochook::Scope failing(1);
            EXPECT_EQ(c.call(m_file), c.result);
            EXPECT_EQ(faultplan::Calls(Service::ReadFile), 6u);
        }
        EXPECT_EQ(OnDisk(), c.expected());
    }
}

// Pairs the eight-letter file with a second file of 100 pattern bytes behind a window of 64, so
// that a copy can run in either direction between two open objects.
class EngineRestructureBetween : public RestructureTest {
protected:
    void SetUp() override {
        RestructureTest::SetUp();
        m_otherBytes = PatternBytes(100);
        m_otherPath = MakeFile("other.bin", m_otherBytes);
        InitializeAndOpen(m_other, m_otherPath, ZVX_MODE_RDWR_CLOSE, 64);
        OpenWith(kEight);
    }

    // Puts a mark into the other object's window, where it stays while the position is 50.
    void MarkInTheOthersWindow(std::int32_t offset) {
        // The read at offset 0 fills the window from the start of the file, so the offset of the
        // mark has to be below 60 for the window to hold it.
        ASSERT_EQ(m_other.SetActiveBufferSize(60), 0);
        unsigned char first = 0;
        ASSERT_EQ(m_other.GetByte(&first, 1, 0), 1);
        ASSERT_EQ(m_other.PutByte(&kMark, 1, offset), 1);
        ASSERT_EQ(m_other.SetPosition(50), 0);
        // Without this check a mark already on disk would hide a copy that ignores the other
        // object's window.
        ASSERT_NE(ReadWholeFile(m_otherPath)[static_cast<std::size_t>(offset)], kMark);
    }

    // Positions and active sizes that the copy must leave as they are.
    void Arrange() {
        // Position 50 and active size 60 repeat what MarkInTheOthersWindow sets, so calling this
        // after it keeps the mark unwritten.
        ASSERT_EQ(m_file.SetPosition(3), 0);
        ASSERT_EQ(m_other.SetPosition(50), 0);
        ASSERT_EQ(m_file.SetActiveBufferSize(100), 0);
        ASSERT_EQ(m_other.SetActiveBufferSize(60), 0);
        // Clears what the preparation transferred, so that the totals read after a copy belong to
        // that copy.
        m_file.ClearReadTransfer();
        m_file.ClearWriteTransfer();
        m_other.ClearReadTransfer();
        m_other.ClearWriteTransfer();
    }

    // Counterpart of Arrange; the numbers in the two must be changed together.
    void ExpectArrangementKept() {
        EXPECT_EQ(m_file.GetPosition(), 3);
        EXPECT_EQ(m_other.GetPosition(), 50);
        EXPECT_EQ(m_file.GetActiveBufferSize(), 100);
        EXPECT_EQ(m_other.GetActiveBufferSize(), 60);
    }

    static constexpr unsigned char kMark = 0xFE;  // not among the pattern bytes
    Tresk m_other;
    Bytes m_otherBytes;
    std::string m_otherPath;
};

// The whole other file replaces the eight letters, so the destination grows to 100 bytes. The mark
// must arrive as well, though it was not on the other file's disk when the copy began.
TEST_F(EngineRestructureBetween, InboundCopiesTheOtherFileThroughItsWindow) {
    MarkInTheOthersWindow(10);
    Arrange();
    EXPECT_EQ(m_file.Copy(&m_other, 0, -1, 0, 1), 100);
    EXPECT_TRUE(Clean(m_file));
    Bytes expected = m_otherBytes;
    expected[10] = kMark;
    EXPECT_EQ(OnDisk(), expected) << "written back by the destination's flush";
    ExpectArrangementKept();
    EXPECT_EQ(m_other.GetReadTransfer(), 100);
    EXPECT_EQ(m_file.GetWriteTransfer(), 100);
}

// The rows cover an append, a range that runs past the end (8 bytes at 98 give a size of 106) and
// a size larger than the source has: from offset 5 just FGH is left, so 100 becomes 3.
TEST_F(EngineRestructureBetween, OutboundCopiesIntoTheOtherFile) {
    const struct {
        std::int32_t from;
        std::int32_t size;
        std::int32_t to;
        std::int32_t result;
        std::int32_t otherSize;
        std::int32_t at;  // where the copied letters begin in the other file
    } cases[] = {
        {2, 3, -1, 3, 103, 100},
        {0, 8, 98, 8, 106, 98},
        {5, 100, 20, 3, 100, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "Copy(other, " << c.from << ", " << c.size << ", " << c.to << ", 0)");
        // Closed before the file is rewritten, so that the object holds nothing from the previous
        // row when the 100 bytes are restored.
        ASSERT_EQ(m_other.Close(), 0);
        ASSERT_TRUE(WriteWholeFile(m_otherPath, m_otherBytes));
        InitializeAndOpen(m_other, m_otherPath, ZVX_MODE_RDWR_CLOSE, 64);
        MarkInTheOthersWindow(5);
        Arrange();
        EXPECT_EQ(m_file.Copy(&m_other, c.from, c.size, c.to, 0), c.result);
        EXPECT_TRUE(Clean(m_file));
        ExpectArrangementKept();
        Bytes expected = m_otherBytes;
        // Offset 5 lies outside the three destination ranges, so the mark must survive the copy
        // and reach the disk with it.
        expected[5] = kMark;
        // The zeros that resize adds are overwritten by the letters: for the first row 100 to 102
        // are new and the copied CDE fills exactly these.
        expected.resize(static_cast<std::size_t>(c.otherSize));
        std::copy(kEight.begin() + c.from, kEight.begin() + c.from + c.result,
                  expected.begin() + c.at);
        EXPECT_EQ(ReadWholeFile(m_otherPath), expected);
        EXPECT_EQ(OnDisk(), kEight);
    }
}

// The source needs the read bit and the destination the write bit, and the inbound flag decides
// which object plays which part. A missing bit in either object is reported through the object
// that Copy was called on.
TEST_F(EngineRestructureBetween, AccessAndAnUnboundOther) {
    const struct {
        const char *name;
        std::int32_t mode;
        std::int32_t otherMode;
        int inbound;
    } cases[] = {
        {"read-only into read-only", ZVX_MODE_READ, ZVX_MODE_READ, 0},
        {"inbound into a read-only object", ZVX_MODE_READ, ZVX_MODE_RDWR, 1},
        {"inbound from a write-only object", ZVX_MODE_RDWR, ZVX_MODE_WRITE, 1},
        {"outbound from a write-only object", ZVX_MODE_WRITE, ZVX_MODE_RDWR, 0},
        {"outbound into a read-only object", ZVX_MODE_RDWR, ZVX_MODE_READ, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(kEight, c.mode | ZVX_MODE_CLOSE);
        InitializeAndOpen(m_other, m_otherPath, c.otherMode | ZVX_MODE_CLOSE, 64);
        EXPECT_TRUE(FailedWith(m_file, m_file.Copy(&m_other, 0, 4, 0, c.inbound),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    }
    ASSERT_EQ(m_other.Close(), 0);
    OpenWith(kEight);
    EXPECT_TRUE(FailedWith(m_file, m_file.Copy(&m_other, 0, -1, 0, 1), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_HANDLE))
        << "the other object's failure, recorded here";
    EXPECT_EQ(OnDisk(), kEight);
    EXPECT_EQ(ReadWholeFile(m_otherPath), m_otherBytes);
}

// Several chunks through both windows, both ways.
TEST_F(EngineRestructureBetween, CopiesOfSeveralChunks) {
    const Bytes large = RandomBytes(2 * kChunk + kChunk / 2, 3);
    ASSERT_EQ(m_other.Close(), 0);
    ASSERT_TRUE(WriteWholeFile(m_otherPath, large));
    InitializeAndOpen(m_other, m_otherPath, ZVX_MODE_RDWR_CLOSE, 4096);
    Arrange();
    EXPECT_EQ(m_file.Copy(&m_other, 0, -1, 4, 1), static_cast<std::int32_t>(large.size()));
    ExpectArrangementKept();
    Bytes expected = Letters("ABCD");
    expected.insert(expected.end(), large.begin(), large.end());
    EXPECT_EQ(OnDisk(), expected);

    EXPECT_EQ(m_file.Copy(&m_other, 4, -1, 1, 0), static_cast<std::int32_t>(large.size()));
    ExpectArrangementKept();
    // Shifted by one, the bytes need one more place than the file had: the first byte stands
    // twice, and the last is appended as the growth.
    Bytes other = large;
    std::copy(large.begin(), large.end() - 1, other.begin() + 1);
    other.push_back(large.back());
    EXPECT_EQ(ReadWholeFile(m_otherPath), other);
}

}  // namespace
