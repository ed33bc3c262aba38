// Texts as the writers store them: every layout and combination of layout bits, for text and
// unicode text, from 8-bit and UTF-16 callers, in both byte orders.
#include <string>
#include <string_view>

#include <tresk/StoredText.h>

#include "TextForms.h"
#include "TypedTest.h"

namespace {

using namespace typed;

// Drives one table of texts through WriteTextAs for each pairing of byte order, unit width and
// caller, each time into a new empty file. The expected bytes are built from literal units in the
// table, and the size is checked a second time against StoredTextBytes. The result, the transfer
// counter and the state are read before Close, the bytes on disk after it. A second test puts
// several layouts into one file and reads them back from the start, so each read must stop exactly
// where the next text begins.
constexpr std::int32_t kNoPrefix = -1;

struct WriteCase {
    const char *name;
    std::u16string text;
    // -1 takes the whole text. A larger count than the text pads only the fixed layout: 8 over
    // "abc" stores 3 prefixed units, while 6 over "abc" stores 6 fixed ones.
    std::int32_t count;  // NumberOfCharacters
    std::int32_t format;
    // Counts units, not bytes, so it is the same in both widths: "abc" has prefix 3, followed by 3
    // or 6 bytes.
    std::int32_t prefix;    // the stored count, kNoPrefix when the layout has none
    std::u16string stored;  // the units after the prefix; the result is their number
};

// Texts that end in zero units are built with an explicit length, because construction from a bare
// literal stops at the first zero. In the fixed layout with a line break, CR LF comes on top of
// the width: "abc" in 6 stores 3 + 2 + 3 zeros = 8 units, but a text cut at LF gets no padding, so
// "a\nb" stores 3.
const WriteCase kWriteCases[] = {
    {"prefixed", u"abc", -1, ZVX_TEXT_PREFIXED, 3, u"abc"},
    {"prefixed empty", u"", -1, ZVX_TEXT_PREFIXED, 0, u""},
    {"prefixed cut", u"abc", 2, ZVX_TEXT_PREFIXED, 2, u"ab"},
    {"prefixed count above the length", u"abc", 8, ZVX_TEXT_PREFIXED, 3, u"abc"},
    {"prefixed keeps line breaks", u"a\nb", -1, ZVX_TEXT_PREFIXED, 3, u"a\nb"},
    {"zero terminated", u"abc", -1, ZVX_TEXT_NULLTERM, kNoPrefix, std::u16string(u"abc\0", 4)},
    {"zero terminated empty", u"", -1, ZVX_TEXT_NULLTERM, kNoPrefix, std::u16string(u"\0", 1)},
    {"zero terminated cut", u"abc", 2, ZVX_TEXT_NULLTERM, kNoPrefix, std::u16string(u"ab\0", 3)},
    {"line break", u"abc", -1, ZVX_TEXT_CRLFTERM, kNoPrefix, u"abc\r\n"},
    {"line break empty", u"", -1, ZVX_TEXT_CRLFTERM, kNoPrefix, u"\r\n"},
    {"line break cuts at LF", u"ab\ncd", -1, ZVX_TEXT_CRLFTERM, kNoPrefix, u"ab\r\n"},
    {"line break beyond the count", u"abcd\nef", 3, ZVX_TEXT_CRLFTERM, kNoPrefix, u"abc\r\n"},
    {"both", u"abc", -1, ZVX_TEXT_NULLTERM | ZVX_TEXT_CRLFTERM, kNoPrefix,
     std::u16string(u"abc\r\n\0", 6)},
    {"both cut at CR", u"ab\rcd", -1, ZVX_TEXT_NULLTERM | ZVX_TEXT_CRLFTERM, kNoPrefix,
     std::u16string(u"ab\r\n\0", 5)},
    {"fixed padded", u"abc", 6, ZVX_TEXT_STRING, kNoPrefix, std::u16string(u"abc\0\0\0", 6)},
    {"fixed cut", u"abcdefgh", 6, ZVX_TEXT_STRING, kNoPrefix, u"abcdef"},
    {"fixed narrower than the text", u"abc", 2, ZVX_TEXT_STRING, kNoPrefix, u"ab"},
    {"fixed without a width", u"abc", -1, ZVX_TEXT_STRING, kNoPrefix, u"abc"},
    {"fixed and zero", u"abc", 6, ZVX_TEXT_STRING | ZVX_TEXT_NULLTERM, kNoPrefix,
     std::u16string(u"abc\0\0\0\0", 7)},
    {"fixed and line break", u"abc", 6, ZVX_TEXT_STRING | ZVX_TEXT_CRLFTERM, kNoPrefix,
     std::u16string(u"abc\r\n\0\0\0", 8)},
    {"fixed and line break cut at LF", u"a\nb", 6, ZVX_TEXT_STRING | ZVX_TEXT_CRLFTERM, kNoPrefix,
     u"a\r\n"},
    {"no layout bit", u"abc", -1, 8, kNoPrefix, u"abc"},
};

// The bytes that the published rule says a write of the case stores in `width`.
std::int64_t PublishedSize(const WriteCase &c, int width) {
    if (width == 2) {
        return tresk_text::StoredTextBytes(std::u16string_view(c.text), c.count, c.format);
    }
    // Narrowing unit by unit loses nothing only while the table's texts stay ASCII; the low bytes
    // taken by UnitBytes depend on the same rule.
    const std::string narrow(c.text.begin(), c.text.end());
    return tresk_text::StoredTextBytes(std::string_view(narrow), c.count, c.format);
}

using EngineTypedTextWrite = EngineTest;

TEST_F(EngineTypedTextWrite, EveryLayoutInEveryWidthAndByteOrder) {
    for (const ByteOrder &order : kByteOrders) {
        for (const int width : {1, 2}) {
            for (const Caller caller : kCallers) {
                for (const WriteCase &c : kWriteCases) {
                    SCOPED_TRACE(::testing::Message() << order.name << ", width " << width << ", "
                                                      << NameOf(caller) << ", " << c.name);
                    const std::string path = MakeFile("text.bin", {});
                    Tresk file;
                    InitializeAndOpen(file, path, ModeFor(order.bigEndian));
                    file.SetCodePage(1252);
                    const std::int32_t result =
                        WriteTextAs(file, width, caller, c.text, c.count, -1, c.format);
                    // The result counts units without the prefix, the transfer counts bytes with
                    // it: prefixed "abc" in width 2 gives 3 and 4 + 6 = 10.
                    EXPECT_EQ(result, static_cast<std::int32_t>(c.stored.size()));
                    EXPECT_TRUE(Clean(file));
                    Bytes expected = UnitBytes(c.stored, width, order.bigEndian);
                    // A prefix of 0 is still stored: the empty prefixed text expects four zero
                    // bytes, not an empty file.
                    if (c.prefix != kNoPrefix) {
                        expected = Join(CountBytes(c.prefix, order.bigEndian), expected);
                    }
                    EXPECT_EQ(file.GetTransfer(), static_cast<std::int32_t>(expected.size()))
                        << "the bytes written, prefix included";
                    EXPECT_EQ(PublishedSize(c, width), file.GetTransfer()) << "the published rule";
                    // Comes after the checks of the result and the transfer, since this call is
                    // meant to fail and leaves a failure behind.
                    EXPECT_TRUE(FailedWith(file, file.UnGet(-1), ZVX_FAILURE_INTERNAL,
                                           ERROR_INVALID_ACCESS))
                        << "a write is not rolled back";
                    ASSERT_EQ(file.Close(), 0);
                    EXPECT_EQ(ReadWholeFile(path), expected);
                }
            }
        }
    }
}

// Texts written one after the other in different layouts read back in the same order.
TEST_F(EngineTypedTextWrite, TextsWrittenBackToBackReadBackInOrder) {
    // "fifth" is written and read with its exact width, as the fixed layout stores no length.
    // "last" has neither count nor terminator, so it must stay at the end, where the file itself
    // ends it.
    const struct {
        std::u16string text;
        std::int32_t format;
        std::int32_t count;
    } texts[] = {
        {u"first", ZVX_TEXT_PREFIXED, -1},
        {u"second", ZVX_TEXT_NULLTERM, -1},
        {u"third", ZVX_TEXT_CRLFTERM, -1},
        {u"fourth", ZVX_TEXT_NULLTERM | ZVX_TEXT_CRLFTERM, -1},
        {u"fifth", ZVX_TEXT_STRING, 5},
        {u"", ZVX_TEXT_PREFIXED, -1},
        {u"last", 8, -1},
    };
    for (const ByteOrder &order : kByteOrders) {
        for (const int width : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << order.name << ", width " << width);
            const std::string path = MakeFile("texts.bin", {});
            Tresk file;
            InitializeAndOpen(file, path, ModeFor(order.bigEndian));
            for (const auto &t : texts) {
                ASSERT_GE(WriteTextAs(file, width, Caller::Wide, t.text, t.count, -1, t.format), 0);
            }
            ASSERT_EQ(file.SetPosition(0), 0);
            for (const auto &t : texts) {
                const TextRead read = ReadTextAs(file, width, kReadForms[3], t.count, -1, t.format);
                // One more than the characters: "first" gives 6 and the empty text gives 1.
                EXPECT_EQ(read.result, static_cast<std::int32_t>(t.text.size()) + 1);
                EXPECT_EQ(read.text, t.text);
            }
            // Holds only if the reads together took every prefix and terminator.
            EXPECT_EQ(file.GetPosition(), file.GetSize());
        }
    }
}

}  // namespace
