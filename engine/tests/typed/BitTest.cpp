// Bits: packed from the least significant bit up, completed with zero bits, mixed with byte
// operations, and rolled back a byte at a time. The byte order of the mode does not touch them.
#include <functional>
#include <string>
#include <vector>

#include "TypedTest.h"

namespace {

using namespace typed;

// One PutBit call at the current position: the low `bits` bits of value are stored, and the call
// returns that count.
struct BitCall {
    unsigned char value;
    std::int32_t bits;
};

// One GetBit call at the current position. Asking 0 bits reports how many bits are pending and
// consumes none, so result can exceed bits; near the end of the file it can fall short of it.
struct BitRead {
    std::int32_t bits;    // asked
    std::int32_t result;  // bits returned
    unsigned char value;  // their value; not looked at when the result is 0
};

using EngineTypedBits = EngineTest;

TEST_F(EngineTypedBits, WrittenBitsFillEachByteFromBitZeroUp) {
    // Later calls land above earlier ones. 4 in 3 bits and 22 in 5 give 4 + 22 * 8 = 180, which is
    // 0xB4. With 6 + 4 bits, two of the four fill the first byte and the other two open the next
    // as 0x03. The last case puts 0xFF in 4 bits: if the bits above the count were carried too,
    // the six zero bits after it could not leave 0x03.
    const struct {
        const char *name;
        std::vector<BitCall> calls;
        Bytes stored;  // after Flush completes the last byte
    } cases[] = {
        {"three single bits", {{1, 1}, {1, 1}, {1, 1}}, {0x07}},
        {"3 + 5 bits make 0xB4", {{4, 3}, {22, 5}}, {0xB4}},
        {"6 + 4 bits carry 2 bits over", {{0x3F, 6}, {0x0F, 4}}, {0xFF, 0x03}},
        {"only the low bits are taken", {{0xFF, 3}}, {0x07}},
        {"a whole byte", {{0xAB, 8}}, {0xAB}},
        {"2 + 8 bits", {{0x3, 2}, {0xFF, 8}}, {0xFF, 0x03}},
        {"completed with zero bits", {{0x1, 1}, {0x0, 2}, {0x1, 1}}, {0x09}},
        {"bits above the count carry nothing over",
         {{0x3F, 6}, {0xFF, 4}, {0x00, 6}},
         {0xFF, 0x03}},
    };
    for (const ByteOrder &order : kByteOrders) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << order.name << ", " << c.name);
            const std::string path = MakeFile("bits.bin", {});
            Tresk file;
            InitializeAndOpen(file, path, ModeFor(order.bigEndian));
            for (const BitCall &call : c.calls) {
                EXPECT_EQ(file.PutBit(call.value, call.bits, -1), call.bits);
            }
            // The file is read back through a descriptor of its own while the object is still
            // open, so the pending byte and the window have to be on disk first.
            EXPECT_EQ(file.Flush(), 0);
            EXPECT_EQ(ReadWholeFile(path), c.stored);
            // A completed byte counts whole in the position: 3 single bits move it by 1.
            EXPECT_EQ(file.GetPosition(), static_cast<std::int32_t>(c.stored.size()));
        }
    }
}

TEST_F(EngineTypedBits, ReadBitsComeFromBitZeroUp) {
    // After 4 bits of 0x0F, the 8-bit read joins the upper half of 0x0F with the lower half of
    // 0xF0, both zero. The query then finds 4 bits pending and leaves them for the last read. From
    // 0xC0, 6 bits are taken, so a request for 5 gets the remaining 2 and the next one gets 0.
    const struct {
        const char *name;
        Bytes stored;
        std::vector<BitRead> reads;
    } cases[] = {
        {"0xB4 as 3 + 5 bits", {0xB4}, {{3, 3, 4}, {0, 5, 0}, {5, 5, 22}, {0, 0, 0}}},
        {"across a byte boundary",
         {0x0F, 0xF0},
         {{4, 4, 0x0F}, {8, 8, 0x00}, {0, 4, 0}, {4, 4, 0x0F}}},
        {"the end of the file with 2 bits pending",
         {0xC0},
         {{6, 6, 0x00}, {5, 2, 0x03}, {5, 0, 0}}},
        {"whole bytes", {0x12, 0x34}, {{8, 8, 0x12}, {8, 8, 0x34}, {8, 0, 0}}},
    };
    for (const ByteOrder &order : kByteOrders) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << order.name << ", " << c.name);
            Tresk file;
            InitializeAndOpen(file, MakeFile("bits.bin", c.stored), ModeFor(order.bigEndian));
            for (const BitRead &read : c.reads) {
                SCOPED_TRACE(::testing::Message() << "asking " << read.bits);
                // No expected value is 0xEE, so a read that reports bits without storing them
                // cannot pass.
                unsigned char value = 0xEE;
                EXPECT_EQ(file.GetBit(&value, read.bits, -1), read.result);
                if (read.bits > 0 && read.result > 0) {
                    EXPECT_EQ(value, read.value);
                }
                // A short or zero count at the end of the file is an ordinary result, so this must
                // hold after those reads as well.
                EXPECT_TRUE(Clean(file));
            }
        }
    }
}

TEST_F(EngineTypedBits, PuttingNoBitsCompletesThePendingByte) {
    const std::string path = MakeFile("bits.bin", PatternBytes(4));
    Tresk file;
    InitializeAndOpen(file, path);
    // -1 moves to the end here, while in the bit and byte calls it means the current position.
    ASSERT_EQ(file.SetPosition(-1), 0);
    EXPECT_EQ(file.PutBit(0, 0, -1), 0) << "nothing pending";
    EXPECT_EQ(file.GetSize(), 4);
    ASSERT_EQ(file.PutBit(0x5, 3, -1), 3);
    EXPECT_EQ(file.GetSize(), 4) << "the byte is not in the window yet";
    // With 0 bits the call returns how many pending bits it completed. Had position 0 been
    // honoured, the byte would have replaced the first one instead of becoming the fifth.
    EXPECT_EQ(file.PutBit(0, 0, 0), 3) << "the position is ignored";
    EXPECT_EQ(file.GetSize(), 5);
    EXPECT_EQ(file.GetPosition(), 5);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadWholeFile(path), Join(PatternBytes(4), {0x05}));
}

TEST_F(EngineTypedBits, AByteReadAfterWrittenBitsCompletesTheirByteFirst) {
    const Bytes original = PatternBytes(10);
    const std::string path = MakeFile("bits.bin", original);
    Tresk file;
    InitializeAndOpen(file, path);
    // Leaves three bits pending for byte 0. The read below first completes them to 0x05 and so
    // starts at byte 1.
    ASSERT_EQ(file.PutBit(0x5, 3, 0), 3);
    Bytes bytes(5);
    EXPECT_EQ(file.GetByte(bytes.data(), 5, -1), 5);
    EXPECT_EQ(bytes, Bytes(original.begin() + 1, original.begin() + 6));
    EXPECT_EQ(file.GetTransfer(), 6) << "the completed byte counts";
    EXPECT_EQ(file.GetPosition(), 6);
    // The rollback spans the completed byte and the five read ones, 6 in all, and so ends at 0. It
    // moves the position and does not undo the write: byte 0 is still 0x05 in the closed file.
    EXPECT_EQ(file.UnGet(-1), 6);
    EXPECT_EQ(file.GetPosition(), 0);
    ASSERT_EQ(file.Close(), 0);
    Bytes expected = original;
    expected[0] = 0x05;
    EXPECT_EQ(ReadWholeFile(path), expected);
}

// A text read is a byte operation: pending read bits are dropped and pending written bits
// completed before it, in every layout, also where it finds nothing to read.
TEST_F(EngineTypedBits, TextReadsSettleTheBitsFirst) {
    const std::int32_t formats[] = {ZVX_TEXT_PREFIXED, ZVX_TEXT_NULLTERM, ZVX_TEXT_CRLFTERM,
                                    ZVX_TEXT_STRING};
    for (const std::int32_t format : formats) {
        SCOPED_TRACE(::testing::Message() << "format " << format);
        const std::string path = MakeFile("bits.bin", {0x61, 0x62, 0x63});
        Tresk file;
        InitializeAndOpen(file, path);
        char text[4] = {};
        unsigned char value = 0;
        // Takes 3 bits of the last byte, which leaves 5 pending and the position at the end of the
        // file, where the text read finds nothing.
        ASSERT_EQ(file.GetBit(&value, 3, 2), 3);
        EXPECT_EQ(file.GetText(text, 2, -1, format), 0) << "at the end of the file";
        // Asking 0 bits is the query for pending bits; without the drop it would return 5.
        EXPECT_EQ(file.GetBit(&value, 0, -1), 0) << "the read bits are dropped";

        ASSERT_EQ(file.PutBit(0x1, 1, -1), 1);
        EXPECT_EQ(file.GetText(text, 2, -1, format), 0);
        EXPECT_EQ(file.GetSize(), 4) << "the written bit is completed to a byte";
        // This bit is left for Close to complete, which accounts for the second 0x01 in the file.
        ASSERT_EQ(file.PutBit(0x1, 1, -1), 1);
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(ReadWholeFile(path), Bytes({0x61, 0x62, 0x63, 0x01, 0x01}));
    }
}

TEST_F(EngineTypedBits, APositionStartsAtBitZeroOfItsByte) {
    const Bytes original = PatternBytes(12);
    const std::string path = MakeFile("bits.bin", original);
    Tresk file;
    InitializeAndOpen(file, path);
    unsigned char value = 0;
    ASSERT_EQ(file.GetBit(&value, 3, 0), 3);
    // The explicit position wins over the 5 bits still pending from byte 0. Byte 10 of the pattern
    // is 73, or 0x49, so its low four bits are 9.
    EXPECT_EQ(file.GetBit(&value, 4, 10), 4) << "the pending bits of byte 0 are dropped";
    EXPECT_EQ(value, original[10] & 0x0F);
    EXPECT_EQ(file.GetPosition(), 11);

    ASSERT_EQ(file.PutBit(0x1, 1, 2), 1);
    ASSERT_EQ(file.PutBit(0x1, 1, 5), 1) << "completes the byte at 2 and starts at 5";
    // The switch from writing to reading completes the byte at 5, so the read takes byte 6, which
    // is 45: its low three bits are 5.
    ASSERT_EQ(file.GetBit(&value, 3, -1), 3) << "completes the byte at 5 and reads from 6";
    EXPECT_EQ(value, original[6] & 0x07);
    // Byte 6 was passed as a whole when its first bits were read, so the new bits go to byte 7 and
    // the 5 unread ones are lost. Close completes the byte.
    ASSERT_EQ(file.PutBit(0x3, 2, -1), 2) << "drops the read bits and writes at 7";
    ASSERT_EQ(file.Close(), 0);
    Bytes expected = original;
    // Completing a byte replaces it whole and does not merge it with the old contents: byte 2 was
    // 0x11 and becomes 0x01, byte 5 goes from 0x26 to 0x01, and byte 7 from 0x34 to 0x03.
    expected[2] = 0x01;
    expected[5] = 0x01;
    expected[7] = 0x03;
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST_F(EngineTypedBits, UnGetAfterBitsRollsBackTheByteAndDropsItsBits) {
    const Bytes original = {0xB4, 0x5A};
    Tresk file;
    InitializeAndOpen(file, MakeFile("bits.bin", original));
    unsigned char value = 0;
    ASSERT_EQ(file.GetBit(&value, 3, -1), 3);
    EXPECT_EQ(file.GetPosition(), 1) << "after the byte the bits came from";
    EXPECT_EQ(file.GetTransfer(), 1);
    // These bits come from the byte already taken, so the transfer stays at that one byte, which
    // is also what UnGet gives back.
    ASSERT_EQ(file.GetBit(&value, 2, -1), 2);
    EXPECT_EQ(file.GetTransfer(), 1) << "pending bits move no byte";
    EXPECT_EQ(file.UnGet(-1), 1);
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(file.GetBit(&value, 0, -1), 0) << "the pending bits are dropped";
    // The rollback above used up the transfer, so a second one has nothing to return to and fails.
    EXPECT_TRUE(FailedWith(file, file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    // Byte 0 is loaded anew from bit 0: the low three bits of 0xB4 are 100, which is 4.
    ASSERT_EQ(file.GetBit(&value, 3, -1), 3);
    EXPECT_EQ(value, 4) << "the same bits again";

    ASSERT_EQ(file.PutBit(0x1, 1, -1), 1);
    EXPECT_TRUE(FailedWith(file, file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS))
        << "written bits are not rolled back";
}

TEST_F(EngineTypedBits, ArgumentsAccessAndBindingAreChecked) {
    const std::string path = MakeFile("bits.bin", {0xB4});
    Tresk reader;
    InitializeAndOpen(reader, path, ZVX_MODE_READ | ZVX_MODE_CLOSE);
    Tresk unbound;
    // Initialized for reading and writing but never opened, so a call with good arguments gets as
    // far as the missing file. The bad bit counts put to it must yield the parameter error, which
    // shows that arguments are checked before the binding.
    ASSERT_EQ(unbound.Initialize(ZVX_MODE_RDWR, 64), 0);
    unsigned char value = 0;
    const struct {
        const char *name;
        Tresk &file;
        std::function<std::int32_t()> run;
        std::int32_t error;
    } cases[] = {
        {"GetBit null", reader, [&] { return reader.GetBit(nullptr, 1, 0); },
         ERROR_INVALID_PARAMETER},
        {"GetBit -1 bits", reader, [&] { return reader.GetBit(&value, -1, 0); },
         ERROR_INVALID_PARAMETER},
        {"GetBit 9 bits", reader, [&] { return reader.GetBit(&value, 9, 0); },
         ERROR_INVALID_PARAMETER},
        {"PutBit -1 bits", unbound, [&] { return unbound.PutBit(1, -1, 0); },
         ERROR_INVALID_PARAMETER},
        {"PutBit 9 bits", unbound, [&] { return unbound.PutBit(1, 9, 0); },
         ERROR_INVALID_PARAMETER},
        {"PutBit read-only", reader, [&] { return reader.PutBit(1, 1, 0); }, ERROR_INVALID_ACCESS},
        {"GetBit no file", unbound, [&] { return unbound.GetBit(&value, 1, -1); },
         ERROR_INVALID_HANDLE},
        {"PutBit no file", unbound, [&] { return unbound.PutBit(1, 1, -1); }, ERROR_INVALID_HANDLE},
    };
    // The calls run here and not while the table is built, so that each error is looked at before
    // the next call can replace it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FailedWith(c.file, c.run(), ZVX_FAILURE_INTERNAL, c.error));
    }
    ASSERT_EQ(reader.Close(), 0);

    Tresk writer;
    InitializeAndOpen(writer, path, ZVX_MODE_WRITE | ZVX_MODE_CLOSE);
    EXPECT_TRUE(FailedWith(writer, writer.GetBit(&value, 1, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
}

TEST_F(EngineTypedBits, UnbufferedBitsReachTheFileAByteAtATime) {
    const std::string path = MakeFile("bits.bin", {});
    Tresk file;
    InitializeAndOpen(file, path);
    // With no buffer, each completed byte goes straight to the file, so the disk shows when a byte
    // counts as complete. The three pending bits below leave the file empty.
    ASSERT_EQ(file.SetActiveBufferSize(0), 0);
    ASSERT_EQ(file.PutBit(0x4, 3, -1), 3);
    EXPECT_EQ(SizeOnDisk(path), 0);
    ASSERT_EQ(file.PutBit(22, 5, -1), 5);
    EXPECT_EQ(ReadWholeFile(path), Bytes({0xB4})) << "written when the byte is complete";
    ASSERT_EQ(file.PutBit(0x1, 1, -1), 1);
    // Completes the single pending bit with seven zero bits to 0x01 and returns the 1 bit that was
    // pending.
    EXPECT_EQ(file.PutBit(0, 0, -1), 1);
    EXPECT_EQ(ReadWholeFile(path), Bytes({0xB4, 0x01}));

    unsigned char value = 0;
    EXPECT_EQ(file.GetBit(&value, 3, 0), 3);
    EXPECT_EQ(value, 4);
    // The upper five bits of 0xB4 are 22 and the low three of 0x01 are 1, so the value is 22 + 1 *
    // 32 = 54, or 0x36. Five zero bits of 0x01 are left for the next read.
    EXPECT_EQ(file.GetBit(&value, 8, -1), 8);
    EXPECT_EQ(value, 0x36) << "5 bits of 0xB4, then 3 of 0x01";
    EXPECT_EQ(file.GetBit(&value, 8, -1), 5) << "the pending bits at the end of the file";
    EXPECT_EQ(value, 0x00);
    EXPECT_TRUE(Clean(file));
}

// A byte of bits whose completion cannot write the full window back stays pending, and a later
// Flush writes both.
TEST_F(EngineTypedBits, BitsSurviveAFailedWriteBack) {
    const std::string path = MakeFile("bits.bin", {});
    Tresk file;
    InitializeAndOpen(file, path, ZVX_MODE_RDWR_CLOSE, 16);
    const Bytes bytes = PatternBytes(16);
    ASSERT_EQ(file.PutByte(bytes.data(), 16, -1), 16);
    {
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
        EXPECT_TRUE(FailedWith(file, file.PutBit(0xAB, 8, -1), ZVX_FAILURE_WRITE, ERROR_DISK_FULL));
    }
    EXPECT_EQ(SizeOnDisk(path), 0);
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_EQ(ReadWholeFile(path), Join(bytes, {0xAB}));
}

}  // namespace
