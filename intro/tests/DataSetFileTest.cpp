// Preparing, appending, overwriting and loading data sets in the slots of the data set file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "DataSetFixture.h"

namespace intro::test {
namespace {

// The fixture's SetUp has already prepared the file and created a data set in memory. Neither adds
// a slot, so the file is empty and no index is current.
TEST_F(DataSetFileTest, MissingFileIsCreatedEmptyWithNoDataSet) {
    EXPECT_EQ(SizeOnDisk(DataPath()), 0);
    EXPECT_EQ(m_file->Count(), 0);
    EXPECT_EQ(m_file->CurrentIndex(), -1);
}

// A slot takes 2072 bytes. 2071 is one byte short of the first slot, 4144 is exactly two slots,
// and 4200 is two slots with 56 bytes left over that do not count. The size check shows that
// opening neither trims nor pads the file.
TEST_F(DataSetFileTest, OnlyWholeSlotsAreCounted) {
    const struct {
        std::size_t size;
        std::int32_t count;
    } cases[] = {{2071, 0}, {4144, 2}, {4200, 2}};
    for (const auto &each : cases) {
        ASSERT_TRUE(WriteWholeFile(DataPath(), PatternBytes(each.size)));
        EXPECT_EQ(OpenFile()->Count(), each.count) << each.size << " bytes";
        EXPECT_EQ(SizeOnDisk(DataPath()), static_cast<std::int64_t>(each.size));
    }
}

// Index -1 asks for an append. The file grows by a full slot each time, although the encoded data
// set is shorter.
TEST_F(DataSetFileTest, AppendsFillWholeSlotsAndMakeTheNewDataSetCurrent) {
    m_file->Data().longs[0] = 11;
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    EXPECT_EQ(SizeOnDisk(DataPath()), 2072);
    EXPECT_EQ(m_file->Count(), 1);
    EXPECT_EQ(m_file->CurrentIndex(), 0);

    m_file->Data().longs[0] = 22;
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    EXPECT_EQ(SizeOnDisk(DataPath()), 4144);
    EXPECT_EQ(m_file->Count(), 2);
    EXPECT_EQ(m_file->CurrentIndex(), 1);

    // The first long lies behind one byte of packed bits, three bytes and three 2-byte shorts, at
    // 1 + 3 + 6 = 10. Its low byte comes first, so the small values 11 and 22 can be read from
    // that single byte.
    const Bytes stored = ReadWholeFile(DataPath());
    EXPECT_EQ(stored[10], 11);
    EXPECT_EQ(stored[2072 + 10], 22);
}

// Clearing between save and load, with a check that the description changed, proves that the
// values come from the file and not from memory. The second pass appends to the same file, so it
// loads index 1.
TEST_F(DataSetFileTest, SavedDataSetLoadsBackFieldForField) {
    for (const bool unicode : {false, true}) {
        FillDistinctive(m_file->Data(), unicode);
        ASSERT_EQ(m_file->SaveDataSet(-1), 0);
        const std::string saved = Describe(m_file->Data());
        ASSERT_EQ(m_file->ClearDataSet(), 0);
        ASSERT_NE(Describe(m_file->Data()), saved);

        const std::int32_t index = m_file->Count() - 1;
        ASSERT_EQ(m_file->LoadDataSet(index), 0);
        EXPECT_EQ(Describe(m_file->Data()), saved) << (unicode ? "UTF-16" : "8-bit");
        EXPECT_EQ(m_file->CurrentIndex(), index);
    }
}

// The three slots differ in shorts[1], so a write to the wrong slot would show up in the
// comparison of slot 0 or slot 2.
TEST_F(DataSetFileTest, OverwritingTheMiddleSlotLeavesTheOthersByteIdentical) {
    for (std::int16_t value = 1; value <= 3; ++value) {
        m_file->Data().shorts[1] = value;
        ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    }
    const Bytes before = ReadWholeFile(DataPath());
    FillDistinctive(m_file->Data(), true);
    ASSERT_EQ(m_file->SaveDataSet(1), 0);
    EXPECT_EQ(m_file->Count(), 3);

    const Bytes after = ReadWholeFile(DataPath());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + kSlotSize, before.begin()));
    EXPECT_TRUE(
        std::equal(after.begin() + 2 * kSlotSize, after.end(), before.begin() + 2 * kSlotSize));
    // The first byte of a slot packs the six bits, lowest first: 1, 0, 1, 1, 0, 1 gives 1 + 4 + 8
    // + 32 = 45, or 0x2D.
    EXPECT_EQ(after[kSlotSize], 0x2D);
}

// A save writes the encoded bytes and leaves the rest of an existing slot alone. The second text
// is 195 characters shorter, so the end of the first data set must still be in the file.
TEST_F(DataSetFileTest, ShorterDataSetOverTheLastKeepsTheOldBytesBehindIt) {
    SetText(m_file->Data().texts[0], std::u16string(200, u'L'), false);
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    const std::int32_t longSize = m_file->EncodedSize();
    const Bytes before = ReadWholeFile(DataPath());

    SetText(m_file->Data().texts[0], u"short", false);
    ASSERT_EQ(m_file->SaveDataSet(0), 0);
    const std::int32_t shortSize = m_file->EncodedSize();
    const Bytes after = ReadWholeFile(DataPath());
    ASSERT_EQ(after.size(), static_cast<std::size_t>(kSlotSize));
    EXPECT_TRUE(std::equal(after.begin() + shortSize, after.end(), before.begin() + shortSize));
    EXPECT_EQ(after[longSize - 1], before[longSize - 1]);
    // The text's length follows the 94 bytes of the fixed part and the text's one-byte flag, at
    // offset 95.
    EXPECT_EQ(after[95], 5);  // the new length prefix
}

// A data set file holding one distinctive 8-bit data set, cut or changed before it is loaded.
class DamagedSlot : public DataSetFileTest {
protected:
    // After the save the memory is cleared and text 4 is set to a marker, so ExpectLoad can tell
    // fields taken from the file from fields the load never reached.
    void SetUp() override {
        DataSetFileTest::SetUp();
        FillDistinctive(m_file->Data(), false);
        ASSERT_EQ(m_file->SaveDataSet(-1), 0);
        ASSERT_EQ(m_file->ClearDataSet(), 0);
        SetText(m_file->Data().texts[3], u"before", false);
    }
    void Cut(off_t size) { ASSERT_EQ(truncate(DataPath().c_str(), size), 0); }
    // Loads data set 0 and checks that the fixed part came from the file and text 4 did not.
    void ExpectLoad(std::int32_t result, std::int32_t lastError) {
        // The last error value is compared for negative results only, so callers that expect 0 may
        // pass anything for it.
        EXPECT_EQ(m_file->LoadDataSet(0), result);
        if (result < 0) {
            EXPECT_EQ(m_file->LastError(), lastError);
        }
        // These two values come from FillDistinctive by way of the file. They are expected after a
        // failed load too, because the fixed part is taken over before the texts are read.
        EXPECT_EQ(m_file->Data().longs[1], 0x01020304);
        EXPECT_EQ(m_file->Data().decimal.Lo64, 0x1122334455667788ull);
        EXPECT_EQ(std::u16string(m_file->Data().texts[3].text), u"before");
    }
};

// The fixed part ends at 94: 1 byte of bits, 3 bytes, 6 for the shorts, 12 for the longs, 8 for
// the singles, and 16 each for the doubles, dates, currencies and the decimal.
TEST_F(DamagedSlot, SlotEndingAfterTheFixedPartLoadsWhatIsThere) {
    Cut(94);
    ExpectLoad(0, 0);
    EXPECT_EQ(m_file->CurrentIndex(), 0);
}

// Text 1 holds UTF-16 text beforehand, so the load has to reset the flag as well as empty the
// text. Saving and loading again shows that the empty text survives a round trip.
TEST_F(DamagedSlot, FlagWithoutItsTextLoadsAnEmptyTextOfThatWidth) {
    SetText(m_file->Data().texts[0], u"\u6500 held before", true);
    Cut(95);  // text 1's flag (8-bit) is the last byte
    ExpectLoad(0, 0);
    EXPECT_EQ(m_file->Data().texts[0].unicode, 0);
    EXPECT_EQ(std::u16string(m_file->Data().texts[0].text), u"");
    ASSERT_EQ(m_file->SaveDataSet(0), 0);
    ASSERT_EQ(m_file->LoadDataSet(0), 0);
    EXPECT_EQ(m_file->Data().texts[0].unicode, 0);
    EXPECT_EQ(std::u16string(m_file->Data().texts[0].text), u"");
}

// The cut keeps the fixed part, the flag, the four-byte length and three bytes of a longer text.
// The current index is set to -1 first, because a failed load must not make the data set current.
TEST_F(DamagedSlot, SlotEndingInsideALengthPrefixedTextFailsTheLoad) {
    Cut(94 + 1 + 4 + 3);
    m_file->SetCurrentIndex(-1);
    ExpectLoad(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
    EXPECT_EQ(m_file->CurrentIndex(), -1);
}

TEST_F(DamagedSlot, LengthPrefixBeyondTheFileFailsTheLoad) {
    Bytes stored = ReadWholeFile(DataPath());
    const std::int32_t count = 5000;
    // Replaces the length of text 1 with 5000, more than the whole file of 2072 bytes can hold.
    std::memcpy(&stored[95], &count, sizeof(count));
    ASSERT_TRUE(WriteWholeFile(DataPath(), stored));
    ExpectLoad(ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA);
}

// One slot is stored, so 0 is the only valid index. The failed load leaves the current index where
// the save put it.
TEST_F(DataSetFileTest, LoadBeyondTheLastSlotFails) {
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    EXPECT_EQ(m_file->LoadDataSet(3), ZVX_FAILURE_INTERNAL);
    EXPECT_EQ(m_file->LastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(m_file->CurrentIndex(), 0);
}

// Texts and variant strings that make the data set take 2072 + `excess` bytes: 1258 bytes with
// two UTF-16 texts of 256 characters, `excess` 8-bit characters in text 3, and 407 characters
// in the variant's strings.
void FillToSize(DataSetFile &file, std::size_t excess) {
    DataSet &data = file.Data();
    SetText(data.texts[0], std::u16string(256, u'a'), true);
    SetText(data.texts[1], std::u16string(256, u'b'), true);
    SetText(data.texts[2], std::u16string(excess, u'c'), false);
    VariantValues variant = ReadVariant(data);
    // The strings take two bytes a character: 254 + 153 = 407 characters make 814 bytes, and 1258
    // + 814 = 2072, exactly a slot. `excess` then adds one byte for each character.
    variant.texts[0] = std::u16string(254, u'x');
    variant.texts[1] = std::u16string(153, u'y');
    WriteVariant(data, variant);
    // Stops the helper when the encoding no longer adds up this way, since the boundary tests mean
    // nothing with another size.
    ASSERT_EQ(file.EncodedSize(), kSlotSize + static_cast<std::int32_t>(excess));
}

// The upper limit is inclusive: 2072 encoded bytes fill the slot with no padding left.
TEST_F(DataSetFileTest, DataSetOfExactlyASlotFits) {
    FillToSize(*m_file, 0);
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    EXPECT_EQ(SizeOnDisk(DataPath()), kSlotSize);
    const std::string saved = Describe(m_file->Data());
    ASSERT_EQ(m_file->LoadDataSet(0), 0);
    EXPECT_EQ(Describe(m_file->Data()), saved);
}

// One byte over the limit, 2073, is refused both when overwriting slot 0 and when appending. The
// bytes on disk and the count have to stay as the first save left them.
TEST_F(DataSetFileTest, DataSetLargerThanASlotIsRefusedAndNothingIsWritten) {
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    const Bytes before = ReadWholeFile(DataPath());
    FillToSize(*m_file, 1);
    for (const std::int32_t index : {0, -1}) {
        EXPECT_EQ(m_file->SaveDataSet(index), kDataSetTooLarge);
        EXPECT_EQ(ReadWholeFile(DataPath()), before);
        EXPECT_EQ(m_file->Count(), 1);
    }
}

// The file starts with two slots and 56 stray bytes, 4200 in all. The append fills the third slot
// with 2072 - 56 = 2016 zero bytes and writes the data set into the fourth. The padded slot counts
// from then on, so the count goes from 2 to 4 and the new index is 3.
TEST_F(DataSetFileTest, AppendAfterAPartialSlotPadsItToTheSlotBoundaryFirst) {
    const Bytes partial = PatternBytes(2 * kSlotSize + 56);
    ASSERT_TRUE(WriteWholeFile(DataPath(), partial));
    m_file = OpenFile();
    ASSERT_EQ(m_file->Count(), 2);

    FillDistinctive(m_file->Data(), false);
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    EXPECT_EQ(m_file->Count(), 4);
    EXPECT_EQ(m_file->CurrentIndex(), 3);

    const Bytes stored = ReadWholeFile(DataPath());
    ASSERT_EQ(stored.size(), 4u * kSlotSize);
    // The stray bytes themselves are kept; the padding starts right behind them.
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), stored.begin()));
    EXPECT_EQ(
        Bytes(stored.begin() + static_cast<long>(partial.size()), stored.begin() + 3 * kSlotSize),
        Bytes(kSlotSize - 56, 0));
    EXPECT_EQ(stored[3 * kSlotSize], 0x2D);

    const std::string saved = Describe(m_file->Data());
    ASSERT_EQ(m_file->ClearDataSet(), 0);
    ASSERT_EQ(m_file->LoadDataSet(3), 0);
    EXPECT_EQ(Describe(m_file->Data()), saved);
}

TEST_F(DataSetFileTest, FileThatCannotBeOpenedFailsThePreparation) {
    ASSERT_EQ(mkdir(PathOf("folder").c_str(), 0777), 0);
    // A directory with the data file's name cannot be opened as a file, which gives the access
    // error; the second case names a folder that does not exist.
    ASSERT_EQ(mkdir(PathOf("folder/intro.dat").c_str(), 0777), 0);
    const struct {
        std::string folder;
        std::int32_t error;
    } cases[] = {{PathOf("folder"), ERROR_ACCESS_DENIED},
                 {PathOf("missing"), ERROR_PATH_NOT_FOUND}};
    for (const auto &each : cases) {
        DataSetFile file(Widen(each.folder));
        EXPECT_EQ(file.PrepareDataSetFile(), ZVX_FAILURE_OPEN) << each.folder;
        EXPECT_EQ(file.LastError(), each.error) << each.folder;
    }
}

}  // namespace
}  // namespace intro::test
