// Preparing, appending, overwriting and loading data sets in the slots of the data set file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "DataSetFixture.h"

namespace intro::test {
namespace {

// An index of -1 stands for no current data set; SaveDataSet takes the same value as the request
// to append.
TEST_F(DataSetFileTest, MissingFileIsCreatedEmptyWithNoDataSet) {
    EXPECT_EQ(SizeOnDisk(DataPath()), 0);
    EXPECT_EQ(m_file->Count(), 0);
    EXPECT_EQ(m_file->CurrentIndex(), -1);
}

// With slots of 2072 bytes, 2071 bytes are one short of a slot and count as none, 4144 are exactly
// two, and 4200 are two with 56 bytes left over. Opening must not round the file to whole slots
// either, so its size is compared as well.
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

// Offset 10 of a slot holds the low byte of longs[0], so the values 11 and 22 show in the raw
// bytes which slot each append went to.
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

    const Bytes stored = ReadWholeFile(DataPath());
    EXPECT_EQ(stored[10], 11);
    EXPECT_EQ(stored[2072 + 10], 22);
}

// The data set is cleared between saving and loading, and checked to differ, since otherwise a
// load that does nothing would pass. The second round appends behind the first, so it loads from
// slot 1 and not from the start of the file.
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

// The three slots get different values in shorts[1], so a write to the wrong slot cannot go
// unnoticed. The first byte of the distinctive data set, 0x2D, shows that the middle slot did
// change.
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
    EXPECT_EQ(after[kSlotSize], 0x2D);
}

// Replacing 200 characters by 5 shortens the encoding, but the slot is not cleaned: from the new
// end on, its old bytes must stay. Text 1 has its flag at offset 94 and its length prefix from 95
// on, which now reads 5.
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
    EXPECT_EQ(after[95], 5);  // the new length prefix
}

// Three slots: distinctive 8-bit data sets in slots 0 and 2, and slot 1 whose bytes a test
// replaces. Slot 2 is loaded first, so that a value left over from it shows.
class DamagedSlot : public DataSetFileTest {
protected:
    // The base class must run first, as it provides m_file. The file's bytes are kept in m_stored,
    // which the helpers below change and write back whole, so damage adds up within a test until
    // it is undone.
    void SetUp() override {
        DataSetFileTest::SetUp();
        FillDistinctive(m_file->Data(), false);
        for (int slot = 0; slot < 3; ++slot)
            ASSERT_EQ(m_file->SaveDataSet(-1), 0);
        m_stored = ReadWholeFile(DataPath());
        // The variant ends the data set, so its start is counted back from the end: its strings
        // have 2 and 1 characters of two bytes each, 6 bytes, and 28 + 6 = 34.
        m_variantStart = m_file->EncodedSize() - 34;  // 28 + 2 * (2 + 1) bytes of the variant
    }
    // Replaces the slot in m_stored and then rewrites the file. A failed ASSERT in a helper leaves
    // only the helper, and the test goes on after it.
    void ReplaceSlot1(const Bytes &slot) {
        std::copy(slot.begin(), slot.end(), m_stored.begin() + kSlotSize);
        ASSERT_TRUE(WriteWholeFile(DataPath(), m_stored));
    }
    // The offset counts from the start of slot 1. Only the four bytes of the count change, so the
    // data behind it no longer matches it.
    void SetCount(std::size_t offset, std::int32_t count) {
        std::memcpy(&m_stored[kSlotSize + offset], &count, sizeof(count));
        ASSERT_TRUE(WriteWholeFile(DataPath(), m_stored));
    }
    void LoadSlot1AfterSlot2(std::int32_t result = 0) {
        ASSERT_EQ(m_file->LoadDataSet(2), 0);
        EXPECT_EQ(m_file->LoadDataSet(1), result);
    }
    // Texts from `first` on and the variant hold their cleared values.
    void ExpectClearedFrom(int first) const {
        // With kTextCount as `first` the loop checks no text and only the variant is compared. Its
        // cleared date is the time of the clearing and not 0, hence the comparison with the
        // present time to within a minute, 1 / (24 * 60) of a day.
        for (int i = first; i < kTextCount; ++i) {
            EXPECT_EQ(m_file->Data().texts[i].unicode, 0) << "text " << i + 1;
            EXPECT_EQ(std::u16string(m_file->Data().texts[i].text), u"") << "text " << i + 1;
        }
        const VariantValues variant = ReadVariant(m_file->Data());
        EXPECT_EQ(Bytes(variant.bytes, variant.bytes + kVariantByteCount), Bytes(4, 0));
        EXPECT_EQ(variant.texts[0], u"");
        EXPECT_EQ(variant.texts[1], u"");
        EXPECT_EQ(variant.number, 0.0);
        EXPECT_NEAR(variant.date, LocalNow(), 1.0 / (24 * 60)) << "the date of the clearing";
    }
    static DATE LocalNow() {
        SYSTEMTIME now{};
        winapi::GetLocalTime(&now);
        DATE date = 0;
        SystemTimeToVariantTime(&now, &date);
        return date;
    }

    Bytes m_stored;
    std::int32_t m_variantStart = 0;
};

// Runs with slot 1 in the middle and then as the last slot, where nothing follows it in the file.
// In the second round slot 2 is gone, so slot 0 provides the values that must not be left over.
// The numbers load as 0, but the variant's date must be that of the clearing, so the zeros are not
// taken for a variant.
TEST_F(DamagedSlot, ZeroSlotLoadsAsZerosAndClearedFieldsNotAsTheDataSetBefore) {
    for (const bool last : {false, true}) {
        if (last) m_stored.resize(2 * kSlotSize);
        ReplaceSlot1(Bytes(kSlotSize, 0));
        if (last) {
            ASSERT_EQ(m_file->LoadDataSet(0), 0);
            EXPECT_EQ(m_file->LoadDataSet(1), 0);
        } else {
            LoadSlot1AfterSlot2();
        }
        const DataSet &data = m_file->Data();
        EXPECT_EQ(data.longs[1], 0) << (last ? "last slot" : "middle slot");
        EXPECT_EQ(data.dates[1], 0.0);
        EXPECT_EQ(data.decimal.Lo64, 0u);
        ExpectClearedFrom(0);
    }
}

TEST_F(DamagedSlot, LineTextWithoutItsBreakEndsTheSlotAndTakesNothingOfTheNext) {
    Bytes slot(m_stored.begin(), m_stored.begin() + kSlotSize);
    // Text 1 takes 11 bytes, a flag, a 4-byte length and 6 characters; text 2 takes 6, a flag,
    // "null" and its zero. That puts the flag of text 3 at 94 + 11 + 6 = 111. The flag is kept and
    // every byte behind it becomes 'x', so the slot has no line break left.
    const std::size_t line = 94 + 11 + 6;  // text 3's flag, after texts 1 and 2
    std::fill(slot.begin() + static_cast<long>(line) + 1, slot.end(), 'x');
    ReplaceSlot1(slot);
    LoadSlot1AfterSlot2();
    EXPECT_EQ(m_file->Data().longs[1], 0x01020304);
    EXPECT_EQ(std::u16string(m_file->Data().texts[1].text), u"null");
    ExpectClearedFrom(2);
    EXPECT_EQ(m_file->CurrentIndex(), 1);
}

TEST_F(DamagedSlot, CountsThatReachBeyondTheSlotLeaveTheirFieldCleared) {
    // The text would end at 95 + 4 + 3000 = 3099, beyond the slot's 2072 bytes but still inside
    // the file of three slots. The load succeeds, yet must not take bytes of slot 2 for the text.
    SetCount(95, 3000);  // text 1, inside the file
    LoadSlot1AfterSlot2();
    ExpectClearedFrom(0);

    // Restores the true length of text 1, so that all texts load again and only the variant is
    // damaged. The count of its first string stands behind its four bytes, and 1500 characters of
    // two bytes are more than a whole slot.
    SetCount(95, 6);
    SetCount(static_cast<std::size_t>(m_variantStart) + 4, 1500);  // the variant's first string
    LoadSlot1AfterSlot2();
    EXPECT_EQ(std::u16string(m_file->Data().texts[3].text), u"fixed");
    ExpectClearedFrom(kTextCount);
}

// Here the length reaches past the end of the file itself: 2072 + 95 + 4 + 5000 = 7171, with only
// 4144 bytes there. Unlike a count that merely leaves the slot, this fails the load. The index is
// set to -1 first, because the saves left it at 2 and a failed load must not change it.
TEST_F(DamagedSlot, LengthPrefixBeyondTheFileFailsTheLoad) {
    SetCount(95, 5000);
    m_stored.resize(2 * kSlotSize);
    ASSERT_TRUE(WriteWholeFile(DataPath(), m_stored));
    m_file->SetCurrentIndex(-1);
    EXPECT_EQ(m_file->LoadDataSet(1), ZVX_FAILURE_INTERNAL);
    EXPECT_EQ(m_file->LastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(m_file->CurrentIndex(), -1);
}

// Index 1 is the first one past the end and equals the count; 3 lies further out. The current
// index stays at 0, where the save put it.
TEST_F(DataSetFileTest, LoadBeyondTheLastSlotIsRefusedAsGone) {
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    for (const std::int32_t index : {1, 3}) {
        EXPECT_EQ(m_file->LoadDataSet(index), kDataSetGone) << index;
        EXPECT_EQ(m_file->LastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(m_file->CurrentIndex(), 0);
    }
}

// Two program instances on one file: each counts the data sets again at every load and save.
TEST_F(DataSetFileTest, AppendOfASecondInstanceIsNeitherOverwrittenNorMisnumbered) {
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    std::unique_ptr<DataSetFile> other = OpenFile();
    FillDistinctive(other->Data(), true);
    ASSERT_EQ(other->SaveDataSet(-1), 0);
    EXPECT_EQ(other->CurrentIndex(), 1);
    const Bytes others = ReadWholeFile(DataPath());

    // The first instance last counted one data set, while the file now holds two. Its append must
    // go to slot 2; from its old count it would overwrite slot 1.
    m_file->Data().longs[0] = 33;
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    EXPECT_EQ(m_file->CurrentIndex(), 2);
    EXPECT_EQ(m_file->Count(), 3);
    m_file->Data().longs[0] = 44;
    ASSERT_EQ(m_file->SaveDataSet(m_file->CurrentIndex()), 0);

    const Bytes stored = ReadWholeFile(DataPath());
    ASSERT_EQ(stored.size(), 3u * kSlotSize);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 2 * kSlotSize), others);
    EXPECT_EQ(stored[2 * kSlotSize + 10], 44);
    // The second instance has not counted slot 2 yet, so this load succeeds only if it counts the
    // file again.
    ASSERT_EQ(other->LoadDataSet(2), 0);
    EXPECT_EQ(other->Count(), 3);
    EXPECT_EQ(other->Data().longs[0], 44);
}

TEST_F(DataSetFileTest, DataSetGoneFromTheFileIsRefusedAndNothingIsWritten) {
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    // The file is shortened behind the back of m_file, whose count is then out of date. The cases
    // run in this order because each cuts the file further: first slot 2 goes, then slot 1 is left
    // with 94 bytes, which make no whole slot, so both 1 and 2 are refused.
    const struct {
        off_t size;
        std::int32_t count;
    } cases[] = {{2 * kSlotSize, 2}, {kSlotSize + 94, 1}};
    for (const auto &each : cases) {
        ASSERT_EQ(truncate(DataPath().c_str(), each.size), 0);
        const Bytes before = ReadWholeFile(DataPath());
        for (std::int32_t index = each.count; index < 3; ++index) {
            EXPECT_EQ(m_file->SaveDataSet(index), kDataSetGone) << each.size << " " << index;
            EXPECT_EQ(m_file->LastError(), ERROR_INVALID_PARAMETER);
            EXPECT_EQ(m_file->Count(), each.count);
            EXPECT_EQ(m_file->LoadDataSet(index), kDataSetGone);
        }
        EXPECT_EQ(ReadWholeFile(DataPath()), before) << each.size;
    }
}

// Texts and variant strings that make the data set take 2072 + `excess` bytes: 1258 bytes with
// two UTF-16 texts of 256 characters, `excess` 8-bit characters in text 3, and 407 characters
// in the variant's strings.
void FillToSize(DataSetFile &file, std::size_t excess) {
    // The strings' 254 + 153 = 407 characters take two bytes each, so 1258 + 814 = 2072. Each
    // 8-bit character in text 3 adds exactly one byte, which lets a test step over the limit by
    // one. The closing check stops these sums from drifting from the real encoding unnoticed.
    DataSet &data = file.Data();
    SetText(data.texts[0], std::u16string(256, u'a'), true);
    SetText(data.texts[1], std::u16string(256, u'b'), true);
    SetText(data.texts[2], std::u16string(excess, u'c'), false);
    VariantValues variant = ReadVariant(data);
    variant.texts[0] = std::u16string(254, u'x');
    variant.texts[1] = std::u16string(153, u'y');
    WriteVariant(data, variant);
    ASSERT_EQ(file.EncodedSize(), kSlotSize + static_cast<std::int32_t>(excess));
}

TEST_F(DataSetFileTest, DataSetOfExactlyASlotFits) {
    FillToSize(*m_file, 0);
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    EXPECT_EQ(SizeOnDisk(DataPath()), kSlotSize);
    const std::string saved = Describe(m_file->Data());
    ASSERT_EQ(m_file->LoadDataSet(0), 0);
    EXPECT_EQ(Describe(m_file->Data()), saved);
}

// One byte too many, 2073, must be refused both when overwriting slot 0 and when appending, before
// a byte reaches the file.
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

// The file holds 2 * 2072 + 56 = 4200 bytes. The append first adds 2016 zeros up to 6216, which
// turns the leftover into slot 2, and then writes slot 3. One save thus raises the count from 2 to
// 4, and the 56 old bytes stay.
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

// Sparse files of about 2 GiB whose last slot ends at or near 2^31 - 1: an append that would end
// beyond it is refused, the file keeping its size and bytes; the slots below it still take data
// sets, the last one too.
TEST_F(DataSetFileTest, FileNeverGrowsPastTheLargestSize) {
    // With slots of 2072 bytes the largest file has 1036430 of them, 2147482960 bytes, 687 short
    // of 2^31 - 1. The assertion proves both halves: this many slots fit and one more does not.
    constexpr std::int64_t kFull = std::int64_t{kSlotsOfTheLargestFile} * kSlotSize;
    static_assert(kFull <= INT32_MAX && kFull + kSlotSize > INT32_MAX);
    const struct {
        std::int64_t size;
        std::int32_t result;
    } cases[] = {
        {kFull - kSlotSize, 0},          // the last slot that fits
        {kFull - kSlotSize - 100, 0},    // a partial slot padded, then the last that fits
        {kFull, kDataSetFileFull},       // every slot taken
        {kFull + 56, kDataSetFileFull},  // padding alone would cross
        {INT32_MAX, kDataSetFileFull},   // the largest size itself
    };
    // A whole slot and 56 bytes more, enough to cover the last whole slot in the case of 56
    // leftover bytes. It is compared after a refused append to show that the end of the file was
    // not touched.
    const Bytes tail = PatternBytes(kSlotSize + 56);
    for (const auto &each : cases) {
        SCOPED_TRACE(each.size);
        if (!MakeSparseFile(DataPath(), each.size, tail)) {
            GTEST_SKIP() << "The test folder's file system stores no sparse files; a data set "
                            "file of 2 GiB would be written whole.";
        }
        m_file = OpenFile();
        const std::int32_t count = m_file->Count();
        FillDistinctive(m_file->Data(), true);
        const std::string saved = Describe(m_file->Data());
        EXPECT_EQ(m_file->SaveDataSet(-1), each.result);
        if (each.result == 0) {
            EXPECT_EQ(SizeOnDisk(DataPath()), kFull);
            EXPECT_EQ(m_file->Count(), kSlotsOfTheLargestFile);
            EXPECT_EQ(m_file->CurrentIndex(), kSlotsOfTheLargestFile - 1);
        } else {
            EXPECT_EQ(m_file->LastError(), ERROR_FILE_TOO_LARGE);
            EXPECT_EQ(SizeOnDisk(DataPath()), each.size);
            EXPECT_EQ(ReadTail(DataPath(), tail.size()), tail);
            EXPECT_EQ(m_file->Count(), count);
            EXPECT_EQ(m_file->CurrentIndex(), -1);
            // Overwriting the last whole slot ends at kFull at the latest, so it must work even in
            // a file that takes no more appends, and must not change its size.
            ASSERT_EQ(m_file->SaveDataSet(kSlotsOfTheLargestFile - 1), 0);
            EXPECT_EQ(SizeOnDisk(DataPath()), each.size);
        }
        // In both branches the last slot now holds the distinctive data set. Clearing the memory
        // first makes sure that the comparison sees what was loaded.
        ASSERT_EQ(m_file->ClearDataSet(), 0);
        ASSERT_EQ(m_file->LoadDataSet(kSlotsOfTheLargestFile - 1), 0);
        EXPECT_EQ(Describe(m_file->Data()), saved);
    }
}

TEST_F(DataSetFileTest, FileThatCannotBeOpenedFailsThePreparation) {
    ASSERT_EQ(mkdir(PathOf("folder").c_str(), 0777), 0);
    // A folder with the name of the data set file stands where the file should be, so the name
    // exists but cannot be opened as a file. The second case has no parent folder at all and must
    // report a different error.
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
