// Texts whose caller's width differs from the stored width pass through the object's code page:
// Windows-1252 round trips, the room rule of UTF-8, and outputs that are never overrun.
#include <string>
#include <vector>

#include "TypedTest.h"
#include "support/AllocationHook.h"

namespace {

using namespace typed;

constexpr std::uint32_t kWindows1252 = 1252;

// Windows-1252 bytes above 0x7F and the UTF-16 units they stand for.
const std::string kNarrow =
    "\x80\xE9\x9F"
    "A\xFF";
// 0x80 and 0x9F become U+20AC and U+0178, values that differ from the bytes, so widening or
// cutting units without the code page would fail the test. The narrow literal is split before the
// A because a hex escape would take it in as a further digit.
const std::u16string kWide = u"\u20AC\u00E9\u0178A\u00FF";

using EngineTypedCodePage = EngineTest;

TEST_F(EngineTypedCodePage, Windows1252TextRoundTripsThroughUnicodeText) {
    for (const ByteOrder &order : kByteOrders) {
        SCOPED_TRACE(order.name);
        const std::string path = MakeFile("text.bin", {});
        Tresk file;
        InitializeAndOpen(file, path, ModeFor(order.bigEndian));
        file.SetCodePage(kWindows1252);
        // The returned count leaves out the prefix but includes a terminator: 5 here, and 6 for
        // the same text with its zero in the next call.
        ASSERT_EQ(file.PutUnicodeText(kNarrow.c_str(), -1, -1, ZVX_TEXT_PREFIXED), 5);
        ASSERT_EQ(file.PutText(kWide.c_str(), -1, -1, ZVX_TEXT_NULLTERM), 6);
        ASSERT_EQ(file.Flush(), 0);
        // The prefix counts units and not bytes: 5, followed by 10 bytes. The second text
        // therefore starts at 4 + 10 = 14.
        const Bytes unicodeText =
            Join(CountBytes(5, order.bigEndian), UnitBytes(kWide, 2, order.bigEndian));
        const Bytes text = Join(Bytes(kNarrow.begin(), kNarrow.end()), {0x00});
        EXPECT_EQ(ReadWholeFile(path), Join(unicodeText, text));

        char narrow[8] = {};
        // Reads put a terminator behind the text and count it, so five characters give 6 although
        // the prefixed layout stores no zero.
        EXPECT_EQ(file.GetUnicodeText(narrow, -1, 0, ZVX_TEXT_PREFIXED), 6);
        EXPECT_EQ(std::string(narrow), kNarrow);
        // A null pointer asks the Alloc form for a new block, which the caller owns and frees with
        // operator delete.
        char16_t *wide = nullptr;
        EXPECT_EQ(file.GetUnicodeTextAlloc(&wide, -1, 0, ZVX_TEXT_PREFIXED), 6);
        EXPECT_EQ(std::u16string(wide), kWide);
        ::operator delete(wide);

        const auto textAt = static_cast<std::int32_t>(unicodeText.size());
        char16_t wideBuffer[8] = {};
        EXPECT_EQ(file.GetText(wideBuffer, -1, textAt, ZVX_TEXT_NULLTERM), 6);
        EXPECT_EQ(std::u16string(wideBuffer), kWide);
        // The transfer is in stored bytes: five characters and their one-byte zero, not the 12
        // bytes of the UTF-16 result.
        EXPECT_EQ(file.GetTransfer(), 6);
        char *narrowOut = nullptr;
        EXPECT_EQ(file.GetTextAlloc(&narrowOut, -1, textAt, ZVX_TEXT_NULLTERM), 6);
        EXPECT_EQ(std::string(narrowOut), kNarrow);
        ::operator delete(narrowOut);
        EXPECT_TRUE(Clean(file));
    }
}

// The 8-bit form of a unicode text may take no more bytes than the text has units.
TEST_F(EngineTypedCodePage, Utf8OutputGetsOneByteOfRoomPerUnit) {
    // U+00E9 is one unit but two UTF-8 bytes, so it exceeds a room of one. In the second case two
    // units give room for two bytes and three are needed. The outcome depends on the text as a
    // whole, so "ab" with two bytes for two units fits.
    const struct {
        const char *name;
        std::u16string stored;
        std::string expected;  // empty when the text does not fit
    } cases[] = {
        {"two-byte character", u"\u00E9", ""},
        {"two-byte character after a one-byte one", u"a\u00E9", ""},
        {"three-byte character", u"\u20AC", ""},
        {"one-byte characters", u"ab", "ab"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stored = Join(CountBytes(static_cast<std::int32_t>(c.stored.size()), false),
                                  UnitBytes(c.stored, 2, false));
        Tresk file;
        InitializeAndOpen(file, MakeFile("text.bin", stored));
        file.SetCodePage(winapi::CP_UTF8);
        char buffer[16] = {};
        char *allocated = nullptr;
        // The caller's buffer has 16 bytes and could hold each of these texts, so a refusal comes
        // from the rule and not from the buffer.
        const std::int32_t intoBuffer = file.GetUnicodeText(buffer, -1, 0, ZVX_TEXT_PREFIXED);
        if (c.expected.empty()) {
            EXPECT_TRUE(FailedWith(file, intoBuffer, ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
            EXPECT_TRUE(FailedWith(file, file.GetUnicodeTextAlloc(&allocated, -1, 0, 0),
                                   ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
            // A failed conversion must hand out no block, or the caller would have one to free
            // after an error.
            EXPECT_EQ(allocated, nullptr);
        } else {
            EXPECT_EQ(intoBuffer, static_cast<std::int32_t>(c.expected.size()) + 1);
            EXPECT_EQ(std::string(buffer), c.expected);
        }
    }
}

TEST_F(EngineTypedCodePage, Utf8WritesFollowTheSameRoomRule) {
    const std::string path = MakeFile("text.bin", {});
    Tresk file;
    InitializeAndOpen(file, path);
    file.SetCodePage(winapi::CP_UTF8);
    // One unit would need two bytes. The conversion comes before the prefix is put, so the failure
    // leaves the file empty with no stray count in it.
    EXPECT_TRUE(FailedWith(file, file.PutText(u"\u00E9", -1, -1, ZVX_TEXT_PREFIXED),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
    EXPECT_EQ(file.GetSize(), 0) << "nothing written";
    EXPECT_EQ(file.GetWriteTransfer(), 0);

    // The opposite direction shrinks the text, so it fits, and the prefix holds the converted
    // count of 1 and not the 2 bytes passed in.
    EXPECT_EQ(file.PutUnicodeText("\xC3\xA9", -1, -1, ZVX_TEXT_PREFIXED), 1)
        << "two UTF-8 bytes are one unit";
    EXPECT_EQ(file.PutText(u"ab", -1, -1, ZVX_TEXT_PREFIXED), 2);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadWholeFile(path),
              Bytes({0x01, 0x00, 0x00, 0x00, 0xE9, 0x00, 0x02, 0x00, 0x00, 0x00, 0x61, 0x62}));
}

TEST_F(EngineTypedCodePage, Utf8TextBecomesFewerUnits) {
    Tresk file;
    InitializeAndOpen(file, MakeFile("text.bin", {0x03, 0x00, 0x00, 0x00, 0xC3, 0xA9, 0x62}));
    file.SetCodePage(winapi::CP_UTF8);
    char16_t buffer[4] = {};
    // Three stored bytes become two units, and the terminator makes 3. The result follows the
    // converted length, while the position checked at the end follows the stored one: 4 + 3 = 7.
    EXPECT_EQ(file.GetText(buffer, -1, 0, ZVX_TEXT_PREFIXED), 3);
    EXPECT_EQ(std::u16string(buffer), u"\u00E9b");
    char16_t *allocated = nullptr;
    EXPECT_EQ(file.GetTextAlloc(&allocated, -1, 0, ZVX_TEXT_PREFIXED), 3);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::u16string(allocated), u"\u00E9b");
    ::operator delete(allocated);
    EXPECT_EQ(file.GetPosition(), 7);
}

// NumberOfCharacters counts the stored units: a read cuts before converting, a write after.
TEST_F(EngineTypedCodePage, TheCountIsOfStoredUnits) {
    const std::string path = MakeFile("text.bin", {0x04, 0x00, 0x00, 0x00, 0xC3, 0xA9, 0x61, 0x62});
    Tresk file;
    InitializeAndOpen(file, path);
    file.SetCodePage(winapi::CP_UTF8);
    char16_t text[4] = {};
    // The cut after two stored bytes keeps C3 A9 together, which is one unit, and the terminator
    // makes the result 2. The position still moves past all four bytes to 8, so the next operation
    // does not start inside the text.
    EXPECT_EQ(file.GetText(text, 2, 0, ZVX_TEXT_PREFIXED), 2);
    EXPECT_EQ(std::u16string(text), u"\u00E9") << "two stored bytes";
    EXPECT_EQ(file.GetPosition(), 8);

    // Four bytes convert to three units and the count then keeps two, so the b is lost. Cutting
    // first would have kept C3 A9 alone and written a single unit. The literal is split so that
    // the a is not read as part of the hex escape.
    EXPECT_EQ(file.PutUnicodeText("\xC3\xA9"
                                  "ab",
                                  2, 8, ZVX_TEXT_STRING),
              2);
    ASSERT_EQ(file.Close(), 0);
    const Bytes written = ReadWholeFile(path);
    // This layout adds neither prefix nor terminator, so the two units are all that follows the
    // first eight bytes.
    EXPECT_EQ(Bytes(written.begin() + 8, written.end()), Bytes({0xE9, 0x00, 0x61, 0x00}))
        << "two converted units";
}

// The caller's buffer holds NumberOfCharacters + 1 units, or the whole text and its terminator:
// a conversion writes into no unit beyond that.
TEST_F(EngineTypedCodePage, ConvertingReadsStayInsideTheCallersBuffer) {
    constexpr char16_t kGuard = 0x7E7E;
    const struct {
        const char *name;
        std::int32_t count;
        std::u16string expected;
    } cases[] = {
        {"cut to three", 3, u"abc"},
        {"whole text", -1, u"abcdef"},
    };
    for (const int width : {1, 2}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << "width " << width << ", " << c.name);
            const Bytes stored = Join(CountBytes(6, false), UnitBytes(u"abcdef", width, false));
            Tresk file;
            InitializeAndOpen(file, MakeFile("text.bin", stored));
            // The units the call may write: 4 for the cut text, 7 for the whole one. The two guard
            // units placed behind them must come back unchanged.
            const std::size_t room = c.expected.size() + 1;
            const auto result = static_cast<std::int32_t>(room);
            if (width == 1) {
                std::vector<char16_t> buffer(room + 2, kGuard);
                EXPECT_EQ(file.GetText(buffer.data(), c.count, 0, ZVX_TEXT_PREFIXED), result);
                EXPECT_EQ(std::u16string(buffer.begin(), buffer.begin() + room - 1), c.expected);
                EXPECT_EQ(buffer[room - 1], u'\0');
                EXPECT_EQ(buffer[room], kGuard);
                EXPECT_EQ(buffer[room + 1], kGuard);
            } else {
                std::vector<char> buffer(room + 2, '~');
                EXPECT_EQ(file.GetUnicodeText(buffer.data(), c.count, 0, ZVX_TEXT_PREFIXED),
                          result);
                // Each char is widened to one char16_t, which gives the same text because these
                // are ASCII letters.
                EXPECT_EQ(std::u16string(buffer.begin(), buffer.begin() + room - 1), c.expected);
                EXPECT_EQ(buffer[room - 1], '\0');
                EXPECT_EQ(buffer[room], '~');
                EXPECT_EQ(buffer[room + 1], '~');
            }
            // A cut read skips the rest of the text too, so both cases end at 10 for width 1 and
            // at 16 for width 2.
            EXPECT_EQ(file.GetPosition(), 4 + 6 * width) << "past the whole text";
        }
    }
}

}  // namespace
