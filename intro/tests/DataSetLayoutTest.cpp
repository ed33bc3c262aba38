// The slot layout of a data set byte for byte, built here from the values independently of the
// code under test.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "DataSetFixture.h"

namespace intro::test {
namespace {

// Collects the bytes of a slot in the order of the calls. Values go in one by one, so no alignment
// gaps arise between them, and numbers keep the byte order they have in memory.
class SlotBuilder {
public:
    // The argument's type alone decides how many bytes are added. Callers therefore spell it out:
    // a bare 2 would be an int and take four bytes where one is meant.
    template <typename Value>
    void Add(const Value &value) {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(Value));
    }
    void AddZeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    // `units` as stored: one byte each (8-bit), or two (UTF-16).
    void AddUnits(std::u16string_view units, bool unicode) {
        for (const char16_t unit : units) {
            if (unicode) {
                Add(unit);
            } else {
                Add(static_cast<std::uint8_t>(unit));
            }
        }
    }
    // Every text starts with a byte that tells its width, 1 for UTF-16 and 0 for 8-bit. What
    // follows depends on the format, and terminators and padding are as wide as the characters.
    void AddText(std::u16string_view text, std::int32_t format, bool unicode) {
        Add(static_cast<std::uint8_t>(unicode ? 1 : 0));
        const std::size_t width = unicode ? 2 : 1;
        switch (format) {
            case ZVX_TEXT_PREFIXED:
                Add(static_cast<std::int32_t>(text.size()));
                AddUnits(text, unicode);
                break;
            case ZVX_TEXT_NULLTERM:
                AddUnits(text, unicode);
                AddZeros(width);
                break;
            case ZVX_TEXT_CRLFTERM:
                AddUnits(text, unicode);
                AddUnits(u"\r\n", unicode);
                break;
            default:
                AddUnits(text, unicode);
                // The fixed format fills up to 100 characters: "fixed" is followed by 95 zeros, or
                // by 190 in UTF-16. The text must not be longer than 100, as the unsigned
                // subtraction would wrap around.
                AddZeros((100 - text.size()) * width);
        }
    }
    const Bytes &bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// Spells out the slot for the values of FillDistinctive, so the two must change together. The
// whole comes to 253 bytes with 8-bit texts and 370 with UTF-16 ones.
Bytes ExpectedDistinctiveSlot(bool unicode) {
    SlotBuilder slot;
    slot.Add(std::uint8_t{0x2D});  // bits #1, #3, #4 and #6
    slot.Add(std::uint8_t{0x12});
    slot.Add(std::uint8_t{0xAB});
    slot.Add(std::uint8_t{0xFE});
    // The loop variable's type sets the stored width here and in the loops below; the literals
    // themselves are ints.
    for (const std::int16_t value : {-2, 0x1234, 300})
        slot.Add(value);
    for (const std::int32_t value : {-100000, 0x01020304, 7})
        slot.Add(value);
    for (const float value : {1.5f, -0.25f})
        slot.Add(value);
    // The two doubles and the two dates, which are stored alike as eight-byte floating numbers.
    for (const double value : {3.25, -1e10, 36526.5, 45000.25})
        slot.Add(value);
    for (const std::int64_t value : {12345678, -5})
        slot.Add(value);
    // The decimal: two reserved bytes, the scale, the sign (0x80 for negative), then the high 32
    // and the low 64 bits.
    slot.Add(std::uint16_t{0});
    slot.Add(std::uint8_t{2});
    slot.Add(std::uint8_t{0x80});
    slot.Add(std::uint32_t{1});
    slot.Add(std::uint64_t{0x1122334455667788ull});
    // 1 byte of bits, 3 bytes, 6 of shorts, 12 of longs, 8 of singles, 32 of doubles and dates, 16
    // of currencies and 16 of the decimal. The other tests take 94 as the offset of the first
    // text.
    EXPECT_EQ(slot.bytes().size(), 94u);
    slot.AddText(u"Ab\r\nc\u00e9", ZVX_TEXT_PREFIXED, unicode);
    slot.AddText(u"null", ZVX_TEXT_NULLTERM, unicode);
    slot.AddText(u"line", ZVX_TEXT_CRLFTERM, unicode);
    slot.AddText(u"fixed", ZVX_TEXT_STRING, unicode);
    // The variant's values follow without any type tags: four bytes, two texts that each have a
    // length prefix, the double and the date. These texts are UTF-16 whatever `unicode` says.
    for (const std::uint8_t value : {9, 8, 7, 6})
        slot.Add(value);
    slot.Add(std::int32_t{2});
    slot.AddUnits(u"xy", true);
    slot.Add(std::int32_t{1});
    slot.AddUnits(u"Z", true);
    slot.Add(2.5);
    slot.Add(40000.75);
    return slot.bytes();
}

class DataSetLayout : public DataSetFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DataSetLayout, DistinctiveDataSetIsStoredFieldAfterFieldThenPadded) {
    const bool unicode = GetParam();
    FillDistinctive(m_file->Data(), unicode);
    // An index of -1 appends a data set. The file is empty before, so it then holds exactly one
    // slot.
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);

    const Bytes expected = ExpectedDistinctiveSlot(unicode);
    const Bytes stored = ReadWholeFile(DataPath());
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kSlotSize));
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(Bytes(stored.begin() + static_cast<long>(expected.size()), stored.end()),
              Bytes(kSlotSize - expected.size(), 0));
    EXPECT_EQ(m_file->EncodedSize(), static_cast<std::int32_t>(expected.size()));
}

// The suffix becomes part of the test's name, where a hyphen is not allowed; hence "EightBit".
INSTANTIATE_TEST_SUITE_P(TextEncodings, DataSetLayout, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Utf16" : "EightBit"; });

TEST_F(DataSetFileTest, ClearedDataSetTakes233BytesAnd1839OfPadding) {
    ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    const Bytes stored = ReadWholeFile(DataPath());
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kSlotSize));

    SlotBuilder texts;
    texts.AddText(u"", ZVX_TEXT_PREFIXED, false);
    texts.AddText(u"", ZVX_TEXT_NULLTERM, false);
    texts.AddText(u"", ZVX_TEXT_CRLFTERM, false);
    texts.AddText(u"", ZVX_TEXT_STRING, false);
    // An empty text still takes its width byte: 5 bytes with the prefix, 2 with the null, 3 with
    // CR LF and 101 in the fixed format. The variant therefore begins at 94 + 111 = 205.
    ASSERT_EQ(texts.bytes().size(), 111u);
    EXPECT_EQ(Bytes(stored.begin() + 94, stored.begin() + 205), texts.bytes());

    SlotBuilder variant;
    // Four zero bytes, two empty length prefixes and a double of 0. The date behind them is not
    // zero in a cleared data set; it equals the first date field, from which it is taken here.
    variant.AddZeros(4 + 4 + 4 + 8);
    variant.Add(m_file->Data().dates[0]);
    EXPECT_EQ(Bytes(stored.begin() + 205, stored.begin() + 233), variant.bytes());
    EXPECT_EQ(Bytes(stored.begin() + 233, stored.end()), Bytes(1839, 0));
    EXPECT_EQ(m_file->EncodedSize(), 233);
}

// The bytes that a save over data set 0 writes. The save runs over a slot of zero bytes and over
// one of 0xFF bytes: a written byte differs from at least one of the two.
std::size_t WrittenBytes(DataSetFile &file, const std::string &path) {
    std::size_t written = 0;
    for (const std::uint8_t fill : {0x00, 0xFF}) {
        // The file is replaced by a single filled slot, so that saving to index 0 writes over a
        // data set instead of appending one.
        EXPECT_TRUE(WriteWholeFile(path, Bytes(kSlotSize, fill)));
        EXPECT_EQ(file.SaveDataSet(0), 0);
        const Bytes stored = ReadWholeFile(path);
        // Looks for the last changed byte from the end and stops at what the first round found, so
        // the second round can only raise the result. A save that ends in a zero byte is found
        // only over the 0xFF filling.
        for (std::size_t end = stored.size(); end > written; --end) {
            if (stored[end - 1] != fill) {
                written = end;
                break;
            }
        }
    }
    return written;
}

TEST_F(DataSetFileTest, EncodedSizeIsWhatASaveWritesInEveryLayoutAndWidth) {
    // Empty, plain, with CR LF inside, with a lone LF and CR, with a character that has no 8-bit
    // form, and as long as a field can hold. These are the cases where a computed size and the
    // bytes written could part.
    const std::u16string texts[] = {u"",
                                    u"plain",
                                    u"ab\r\ncd",
                                    u"a\nb\rc",
                                    u"caf\u00e9 \u4e2d",
                                    std::u16string(kTextCapacity, u'w')};
    const std::u16string variantTexts[][kVariantTextCount] = {{u"", u""}, {u"xyz", u"\u4e2d"}};
    for (std::int32_t field = 0; field < kTextCount; ++field) {
        for (const bool unicode : {false, true}) {
            for (std::size_t i = 0; i < std::size(texts); ++i) {
                SCOPED_TRACE(::testing::Message() << "text " << field + 1 << ", "
                                                  << (unicode ? "UTF-16" : "8-bit") << ", case "
                                                  << i);
                // Starts every case from a cleared data set, so the text of the previous field
                // does not add to the size.
                ASSERT_EQ(m_file->ClearDataSet(), 0);
                SetText(m_file->Data().texts[field], texts[i], unicode);
                VariantValues variant = ReadVariant(m_file->Data());
                // Even cases give the variant empty texts and odd ones filled texts. Reading the
                // variant first keeps its other values as they were.
                std::copy(std::begin(variantTexts[i % 2]), std::end(variantTexts[i % 2]),
                          variant.texts);
                WriteVariant(m_file->Data(), variant);
                EXPECT_EQ(static_cast<std::size_t>(m_file->EncodedSize()),
                          WrittenBytes(*m_file, DataPath()));
            }
        }
    }
}

TEST_F(DataSetFileTest, BitsFillTheFirstByteFromTheLowestBit) {
    const struct {
        unsigned char bits[kBitCount];
        std::uint8_t stored;
    } cases[] = {
        {{1, 1, 1, 1, 1, 1}, 0x3F}, {{1, 0, 0, 0, 0, 0}, 0x01}, {{0, 0, 0, 0, 0, 1}, 0x20}};
    // Each save appends, so case i ends up in slot i and one read at the end covers them all.
    for (const auto &each : cases) {
        std::memcpy(m_file->Data().bits, each.bits, kBitCount);
        ASSERT_EQ(m_file->SaveDataSet(-1), 0);
    }
    const Bytes stored = ReadWholeFile(DataPath());
    ASSERT_EQ(stored.size(), 3u * kSlotSize);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(stored[i * kSlotSize], cases[i].stored) << "slot " << i;
        // The next byte belongs to the first byte field, which is 0 here: the six bits take one
        // byte together.
        EXPECT_EQ(stored[i * kSlotSize + 1], 0) << "slot " << i;
    }
}

}  // namespace
}  // namespace intro::test
