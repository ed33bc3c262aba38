// Texts as the reader takes them: every layout, the wider set of terminators it accepts, the units
// it gives back, the cut to NumberOfCharacters, and the roll-back of the whole text, for text and
// unicode text, into 8-bit and UTF-16 callers, in both byte orders.
#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <string>

#include "TextForms.h"
#include "TypedTest.h"
#include "support/AllocationHook.h"

namespace {

using namespace typed;

// Marks a case without a prefix. No row of the table can therefore store this value as its count;
// the test of negative prefixes builds its bytes itself.
constexpr std::int32_t kNoPrefix = INT32_MIN;
constexpr std::int32_t kBoth = ZVX_TEXT_NULLTERM | ZVX_TEXT_CRLFTERM;

// Needed for texts with zeros inside, since a plain literal converted to a string ends at its
// first zero. The count leaves out the literal's own terminator: U(u"a\0b", 3) holds three units.
std::u16string U(const char16_t *units, std::size_t count) {
    return std::u16string(units, count);
}

struct ReadCase {
    const char *name;
    std::int32_t prefix;    // the stored count, kNoPrefix when there is none
    std::u16string stored;  // the units in the file after the prefix
    // In the fixed-length rows this is the width to read. In the others a positive value cuts the
    // returned text, and -1 returns all of it.
    std::int32_t count;     // NumberOfCharacters
    std::int32_t format;
    std::u16string text;    // what the read returns; the result is its length plus one
    // Counted in units so that one row serves both widths; the test turns it into bytes. It can
    // exceed the length of the text, as it includes terminators and the units that a cut drops.
    std::int32_t consumed;  // units after the prefix that the read moves past
};

// Each row separates what is returned from what is passed over. In "both cut" the file holds a, b,
// c, CR, LF, zero and x, and the count is 1: the read returns "a" but moves past 6 units, up to
// the x. In "CR other" the unit after the CR is looked at and given back, so 2 units are consumed
// and the b is left for the next read.
const ReadCase kReadCases[] = {
    // Length prefixed.
    {"prefixed", 3, u"abc", -1, ZVX_TEXT_PREFIXED, u"abc", 3},
    {"prefixed cut", 3, u"abc", 2, ZVX_TEXT_PREFIXED, u"ab", 3},
    {"prefixed empty", 0, u"x", -1, ZVX_TEXT_PREFIXED, u"", 0},
    {"prefixed stops at its count", 2, u"abc", -1, ZVX_TEXT_PREFIXED, u"ab", 2},
    {"prefixed keeps every unit", 3, U(u"a\0\n", 3), -1, ZVX_TEXT_PREFIXED, U(u"a\0\n", 3), 3},
    // Fixed length.
    {"fixed", kNoPrefix, U(u"abc\0\0\0", 6), 6, ZVX_TEXT_STRING, U(u"abc\0\0\0", 6), 6},
    {"fixed near the end", kNoPrefix, u"abcd", 6, ZVX_TEXT_STRING, u"abcd", 4},
    {"fixed narrower than the stored text", kNoPrefix, u"abcdef", 2, ZVX_TEXT_STRING, u"ab", 2},
    {"fixed wins over line break", kNoPrefix, u"a\r\nb", 4, ZVX_TEXT_STRING | ZVX_TEXT_CRLFTERM,
     u"a\r\nb", 4},
    {"fixed wins over zero", kNoPrefix, U(u"a\0b", 3), 3, ZVX_TEXT_STRING | ZVX_TEXT_NULLTERM,
     U(u"a\0b", 3), 3},
    // Line break terminated: LF, CR, CR LF and the end of the file all end the text.
    {"CR LF", kNoPrefix, u"ab\r\nc", -1, ZVX_TEXT_CRLFTERM, u"ab", 4},
    {"CR alone gives the next unit back", kNoPrefix, u"ab\rc", -1, ZVX_TEXT_CRLFTERM, u"ab", 3},
    {"LF alone", kNoPrefix, u"ab\nc", -1, ZVX_TEXT_CRLFTERM, u"ab", 3},
    {"end of file", kNoPrefix, u"ab", -1, ZVX_TEXT_CRLFTERM, u"ab", 2},
    {"CR at the end of file", kNoPrefix, u"a\r", -1, ZVX_TEXT_CRLFTERM, u"a", 2},
    {"CR CR LF gives the second CR back", kNoPrefix, u"a\r\r\n", -1, ZVX_TEXT_CRLFTERM, u"a", 2},
    {"zero is a character", kNoPrefix, U(u"a\0b\n", 4), -1, ZVX_TEXT_CRLFTERM, U(u"a\0b", 3), 4},
    {"zero after CR LF stays", kNoPrefix, U(u"a\r\n\0", 4), -1, ZVX_TEXT_CRLFTERM, u"a", 3},
    {"empty line", kNoPrefix, u"\nx", -1, ZVX_TEXT_CRLFTERM, u"", 1},
    // Zero terminated: CR and LF are characters.
    {"zero", kNoPrefix, U(u"ab\0c", 4), -1, ZVX_TEXT_NULLTERM, u"ab", 3},
    {"line breaks are characters", kNoPrefix, U(u"a\r\n\0", 4), -1, ZVX_TEXT_NULLTERM, u"a\r\n", 4},
    {"zero at the end of file", kNoPrefix, u"ab", -1, ZVX_TEXT_NULLTERM, u"ab", 2},
    {"empty", kNoPrefix, U(u"\0x", 2), -1, ZVX_TEXT_NULLTERM, u"", 1},
    // Both: a zero right after the line break belongs to it; anything else is given back.
    {"CR LF zero", kNoPrefix, U(u"a\r\n\0b", 5), -1, kBoth, u"a", 4},
    {"CR LF other", kNoPrefix, u"a\r\nb", -1, kBoth, u"a", 3},
    {"CR LF end of file", kNoPrefix, u"a\r\n", -1, kBoth, u"a", 3},
    {"LF zero", kNoPrefix, U(u"a\n\0b", 4), -1, kBoth, u"a", 3},
    {"LF other", kNoPrefix, u"a\nb", -1, kBoth, u"a", 2},
    {"LF end of file", kNoPrefix, u"a\n", -1, kBoth, u"a", 2},
    {"CR zero", kNoPrefix, U(u"a\r\0b", 4), -1, kBoth, u"a", 3},
    {"CR other", kNoPrefix, u"a\rb", -1, kBoth, u"a", 2},
    {"zero alone", kNoPrefix, U(u"a\0b", 3), -1, kBoth, u"a", 2},
    // No layout bit: everything up to the end of the file.
    {"no layout bit", kNoPrefix, U(u"a\0\r\nb", 5), -1, 8, U(u"a\0\r\nb", 5), 5},
    // The cut keeps the first units and still moves past the whole text.
    {"zero terminated cut", kNoPrefix, U(u"abcdef\0x", 8), 2, ZVX_TEXT_NULLTERM, u"ab", 7},
    {"line break cut", kNoPrefix, u"abcdef\r\nx", 2, ZVX_TEXT_CRLFTERM, u"ab", 8},
    {"both cut", kNoPrefix, U(u"abc\r\n\0x", 7), 1, kBoth, u"a", 6},
    {"no layout bit cut", kNoPrefix, u"abcdef", 3, 8, u"abc", 6},
    {"count above the length", kNoPrefix, U(u"ab\0", 3), 5, ZVX_TEXT_NULLTERM, u"ab", 3},
};

// The prefix takes the byte order of the file, like the units, but it is 4 bytes at either width.
Bytes StoredBytes(const ReadCase &c, int width, bool bigEndian) {
    const Bytes units = UnitBytes(c.stored, width, bigEndian);
    return c.prefix == kNoPrefix ? units : Join(CountBytes(c.prefix, bigEndian), units);
}

using EngineTypedTextRead = EngineTest;

// Runs each row in 2 byte orders, 2 widths and 4 read forms, on a freshly opened file each time,
// so no position or window is carried from one case to the next.
TEST_F(EngineTypedTextRead, EveryLayoutInEveryWidthAndByteOrder) {
    for (const ByteOrder &order : kByteOrders) {
        for (const int width : {1, 2}) {
            for (const ReadForm &form : kReadForms) {
                for (const ReadCase &c : kReadCases) {
                    SCOPED_TRACE(::testing::Message() << order.name << ", width " << width << ", "
                                                      << form.name << ", " << c.name);
                    Tresk file;
                    InitializeAndOpen(file,
                                      MakeFile("text.bin", StoredBytes(c, width, order.bigEndian)),
                                      ModeFor(order.bigEndian));
                    // In bytes: "prefixed cut" at width 2 gives 4 + 3 * 2 = 10, although only two
                    // units are returned.
                    const std::int32_t taken = (c.prefix == kNoPrefix ? 0 : 4) + c.consumed * width;
                    const TextRead read = ReadTextAs(file, width, form, c.count, 0, c.format);
                    EXPECT_EQ(read.result, static_cast<std::int32_t>(c.text.size()) + 1);
                    EXPECT_EQ(read.text, c.text);
                    EXPECT_TRUE(Clean(file));
                    EXPECT_EQ(file.GetPosition(), taken);
                    // The transfer has to equal the distance moved and not the length returned,
                    // because the roll-back below depends on going back over the prefix, the
                    // dropped units and the terminator together.
                    EXPECT_EQ(file.GetTransfer(), taken) << "the whole stored text";

                    // One UnGet(-1) takes back the whole text and returns the number of bytes
                    // given back. Units that the read itself had already returned to the file must
                    // not be counted twice.
                    EXPECT_EQ(file.UnGet(-1), taken);
                    EXPECT_EQ(file.GetPosition(), 0);
                    // Position -1 reads from the current position, unlike the 0 of the first read,
                    // so this succeeds only if the roll-back really went to the start of the text.
                    const TextRead again = ReadTextAs(file, width, form, c.count, -1, c.format);
                    EXPECT_EQ(again.text, c.text) << "read again after the roll-back";
                    EXPECT_EQ(file.GetPosition(), taken);
                }
            }
        }
    }
}

// A trailing odd byte is no unit of unicode text: it is left unread.
TEST_F(EngineTypedTextRead, AnOddTrailingByteOfUnicodeTextIsLeftUnread) {
    // The units are stored low byte first and each case ends in a lone byte. In the fixed case
    // three units are asked of 5 bytes: two are read and the position stops at 4. In the line
    // break case the CR ends the text at byte 4, and the lone byte after it is neither an LF nor a
    // unit to give back.
    const struct {
        const char *name;
        Bytes stored;
        std::int32_t count;
        std::int32_t format;
        std::u16string text;
        // In bytes. As no case has a prefix and each read starts at 0, it is also the expected
        // transfer.
        std::int32_t position;
    } cases[] = {
        {"fixed", {0x61, 0, 0x62, 0, 0x63}, 3, ZVX_TEXT_STRING, u"ab", 4},
        {"zero terminated", {0x61, 0, 0x62}, -1, ZVX_TEXT_NULLTERM, u"a", 2},
        {"line break", {0x61, 0, 0x0D, 0, 0x62}, -1, ZVX_TEXT_CRLFTERM, u"a", 4},
    };
    for (const ReadForm &form : kReadForms) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << form.name << ", " << c.name);
            Tresk file;
            InitializeAndOpen(file, MakeFile("text.bin", c.stored));
            const TextRead read = ReadTextAs(file, 2, form, c.count, 0, c.format);
            EXPECT_EQ(read.result, static_cast<std::int32_t>(c.text.size()) + 1);
            EXPECT_EQ(read.text, c.text);
            EXPECT_TRUE(Clean(file));
            EXPECT_EQ(file.GetPosition(), c.position);
            EXPECT_EQ(file.GetTransfer(), c.position);
        }
    }
}

// The end of the file is a result of 0 and not a failure, whatever the layout. A prefixed text
// gives the same answer when not even its count is there.
TEST_F(EngineTypedTextRead, AtTheEndOfTheFileEveryFormatGivesNothingAndAllocatesNothing) {
    const struct {
        const char *name;
        Bytes stored;
        // Offset 4 is the end of four units at width 1 and of two at width 2, so no half unit is
        // left over in either.
        std::int32_t position;
    } ends[] = {
        {"empty file", {}, 0},
        {"after the last unit", {0x61, 0x00, 0x62, 0x00}, 4},
    };
    const std::int32_t formats[] = {
        ZVX_TEXT_PREFIXED, ZVX_TEXT_NULLTERM, ZVX_TEXT_CRLFTERM, kBoth, ZVX_TEXT_STRING, 8};
    for (const int width : {1, 2}) {
        for (const ReadForm &form : kReadForms) {
            for (const auto &end : ends) {
                for (const std::int32_t format : formats) {
                    SCOPED_TRACE(::testing::Message() << "width " << width << ", " << form.name
                                                      << ", " << end.name << ", format " << format);
                    Tresk file;
                    InitializeAndOpen(file, MakeFile("text.bin", end.stored));
                    // The count of 5 serves every format: it is the width of a fixed-length text
                    // and an upper limit for the others.
                    const TextRead read = ReadTextAs(file, width, form, 5, end.position, format);
                    EXPECT_EQ(read.result, 0);
                    EXPECT_TRUE(Clean(file));
                    // The end has to be noticed before any memory is requested, not by releasing
                    // an output afterwards.
                    EXPECT_EQ(read.allocations, 0u);
                    EXPECT_TRUE(read.outputUntouched);
                    EXPECT_EQ(file.GetPosition(), end.position);
                    EXPECT_EQ(file.GetTransfer(), 0);
                    EXPECT_EQ(file.UnGet(-1), 0) << "nothing to roll back";
                }
            }
        }
    }
}

TEST_F(EngineTypedTextRead, APrefixCutOffByTheEndIsGivenBack) {
    for (const int width : {1, 2}) {
        for (const ReadForm &form : kReadForms) {
            SCOPED_TRACE(::testing::Message() << "width " << width << ", " << form.name);
            Tresk file;
            // Three of the four bytes of a count. The read may not treat them as the number 3: it
            // reports the end of the file and leaves the position at 0, so the bytes can still be
            // read some other way.
            InitializeAndOpen(file, MakeFile("text.bin", {0x03, 0x00, 0x00}));
            const TextRead read = ReadTextAs(file, width, form, -1, 0, ZVX_TEXT_PREFIXED);
            EXPECT_EQ(read.result, 0);
            EXPECT_TRUE(Clean(file));
            EXPECT_EQ(read.allocations, 0u);
            EXPECT_TRUE(read.outputUntouched);
            EXPECT_EQ(file.GetPosition(), 0);
        }
    }
}

// The allocating forms given a buffer of the caller's fill it, and leave it alone when there is
// nothing to read.
TEST_F(EngineTypedTextRead, AllocatingFormsUseABufferTheyAreGiven) {
    // One file serves all four cases, which is possible because each read names its position. As
    // text the bytes are "a" followed by a zero, giving a result of 2; as unicode text they are
    // "ab" and a zero, giving 3.
    Tresk file;
    InitializeAndOpen(file, MakeFile("text.bin", {0x61, 0x00, 0x62, 0x00, 0x00, 0x00}));
    char narrow[4] = {'~', '~', '~', '~'};
    char16_t wide[4] = {u'~', u'~', u'~', u'~'};
    const struct {
        const char *name;
        bool intoNarrow;
        // The four lambdas differ in type, and std::function lets one table hold them. They refer
        // to the file and the two buffers above, which must outlive the table.
        std::function<std::int32_t(std::int32_t)> read;  // at the position
        std::int32_t result;
        std::u16string text;
    } cases[] = {
        {"text to 8-bit", true,
         [&](std::int32_t at) {
             char *out = narrow;
             const std::int32_t result = file.GetTextAlloc(&out, -1, at, ZVX_TEXT_NULLTERM);
             // A non-null pointer on entry means a buffer to fill, so the read must not replace it
             // with an allocation of its own. The other three lambdas check the same.
             EXPECT_EQ(out, narrow);
             return result;
         },
         2, u"a"},
        {"text to UTF-16", false,
         [&](std::int32_t at) {
             char16_t *out = wide;
             const std::int32_t result = file.GetTextAlloc(&out, -1, at, ZVX_TEXT_NULLTERM);
             EXPECT_EQ(out, wide);
             return result;
         },
         2, u"a"},
        {"unicode text to 8-bit", true,
         [&](std::int32_t at) {
             char *out = narrow;
             const std::int32_t result = file.GetUnicodeTextAlloc(&out, -1, at, ZVX_TEXT_NULLTERM);
             EXPECT_EQ(out, narrow);
             return result;
         },
         3, u"ab"},
        {"unicode text to UTF-16", false,
         [&](std::int32_t at) {
             char16_t *out = wide;
             const std::int32_t result = file.GetUnicodeTextAlloc(&out, -1, at, ZVX_TEXT_NULLTERM);
             EXPECT_EQ(out, wide);
             return result;
         },
         3, u"ab"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both buffers are filled again for each case, or the units of the previous case could
        // pass for this one's.
        std::fill(std::begin(narrow), std::end(narrow), '~');
        std::fill(std::begin(wide), std::end(wide), u'~');
        // Has to stop the test on a mismatch: the string below is built from c.result - 1 units,
        // which are only known to be written when the results agree.
        ASSERT_EQ(c.read(0), c.result);
        const std::u16string got = c.intoNarrow ? std::u16string(narrow, narrow + c.result - 1)
                                                : std::u16string(wide, wide + c.result - 1);
        EXPECT_EQ(got, c.text);
        std::fill(std::begin(narrow), std::end(narrow), '~');
        std::fill(std::begin(wide), std::end(wide), u'~');
        // Offset 6 is the size of the file. Both buffers must keep their fill, the one that was
        // handed in as well as the one that was not.
        EXPECT_EQ(c.read(6), 0) << "at the end";
        EXPECT_EQ(std::u16string(wide, wide + 4), u"~~~~");
        EXPECT_EQ(std::string(narrow, narrow + 4), "~~~~");
    }
}

// A single byte is a whole unit of text but only half a unit of unicode text.
TEST_F(EngineTypedTextRead, ALoneByteIsNoUnitOfUnicodeText) {
    // The count of 3 is the width for the fixed-length format and an unreached limit for the
    // zero-terminated one.
    for (const std::int32_t format : {ZVX_TEXT_NULLTERM, ZVX_TEXT_STRING}) {
        SCOPED_TRACE(format);
        Tresk file;
        InitializeAndOpen(file, MakeFile("text.bin", {0x61}));
        // The first read must leave the byte where it is, as the text read after it takes the same
        // byte as one whole unit. Form 1 is the 8-bit allocated one.
        EXPECT_EQ(ReadTextAs(file, 2, kReadForms[1], 3, 0, format).result, 0);
        EXPECT_EQ(file.GetPosition(), 0);
        EXPECT_EQ(ReadTextAs(file, 1, kReadForms[1], 3, 0, format).text, u"a");
    }
}

// Unlike a fixed-length text, which may come up short at the end of the file, a prefixed text has
// to be complete: 10 units promised and 4 present is a failure, not a shorter text.
TEST_F(EngineTypedTextRead, APrefixPromisingMoreThanTheFileHoldsIsInvalidData) {
    for (const ByteOrder &order : kByteOrders) {
        for (const int width : {1, 2}) {
            for (const ReadForm &form : kReadForms) {
                SCOPED_TRACE(::testing::Message()
                             << order.name << ", width " << width << ", " << form.name);
                const Bytes stored = Join(CountBytes(10, order.bigEndian),
                                          UnitBytes(u"abcd", width, order.bigEndian));
                Tresk file;
                InitializeAndOpen(file, MakeFile("text.bin", stored), ModeFor(order.bigEndian));
                const TextRead read = ReadTextAs(file, width, form, -1, 0, ZVX_TEXT_PREFIXED);
                EXPECT_TRUE(
                    FailedWith(file, read.result, ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
                // Holds for the buffer forms too: the units present are consumed from the file,
                // yet none of them may appear in the caller's buffer.
                EXPECT_TRUE(read.outputUntouched);
                // The 4-byte prefix and the four units that were there: 8 bytes at width 1, 12 at
                // width 2.
                EXPECT_EQ(file.GetPosition(), 4 + 4 * width) << "the units read stay consumed";
            }
        }
    }
}

TEST_F(EngineTypedTextRead, ANegativePrefixIsInvalidDataAndNothingFollowsIt) {
    // The value just below zero and the lowest one possible, so that the check covers the whole
    // negative range.
    for (const std::int32_t prefix : {-1, INT32_MIN}) {
        for (const int width : {1, 2}) {
            for (const ReadForm &form : kReadForms) {
                SCOPED_TRACE(::testing::Message()
                             << "prefix " << prefix << ", width " << width << ", " << form.name);
                const Bytes stored =
                    Join(CountBytes(prefix, false), UnitBytes(u"abcd", width, false));
                Tresk file;
                InitializeAndOpen(file, MakeFile("text.bin", stored));
                const TextRead read = ReadTextAs(file, width, form, -1, 0, ZVX_TEXT_PREFIXED);
                EXPECT_TRUE(
                    FailedWith(file, read.result, ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
                EXPECT_TRUE(read.outputUntouched);
                // The sign is checked before memory is requested, so the count never becomes a
                // size.
                EXPECT_EQ(read.allocations, 0u);
                // Only the prefix is consumed; the units after it are not touched.
                EXPECT_EQ(file.GetPosition(), 4);
            }
        }
    }
}

// A damaged prefix or a huge fixed width costs no more memory than the file still holds.
TEST_F(EngineTypedTextRead, AHugeCountAllocatesNoMoreThanTheFileHolds) {
    // Five bytes are 5 units of text, but 2 units of unicode text with one byte over.
    const Bytes units = PatternBytes(5);
    {
        SCOPED_TRACE("prefixed text");
        Tresk file;
        // The count is close to the largest positive 32-bit value, so it passes as a valid sign.
        // Doubled for 2-byte units it would no longer fit in 32 bits.
        InitializeAndOpen(file, MakeFile("text.bin", Join(CountBytes(0x7FFFFFF0, false), units)));
        char *text = nullptr;
        // Reset after the file is open, so that the counts below cover the read alone.
        allochook::Reset();
        EXPECT_TRUE(FailedWith(file, file.GetTextAlloc(&text, -1, 0, ZVX_TEXT_PREFIXED),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
        // The one allocation is limited by the 5 bytes left in the file and not by the count. It
        // happens before the shortage is reported, so the null pointer below shows that the output
        // is not handed out on failure.
        EXPECT_EQ(allochook::Allocations(), 1u);
        EXPECT_LE(allochook::LastAllocationSize(), units.size());
        EXPECT_EQ(text, nullptr);
    }
    {
        SCOPED_TRACE("prefixed unicode text");
        Tresk file;
        InitializeAndOpen(file, MakeFile("text.bin", Join(CountBytes(0x7FFFFFF0, false), units)));
        char16_t *text = nullptr;
        allochook::Reset();
        EXPECT_TRUE(FailedWith(file, file.GetUnicodeTextAlloc(&text, -1, 0, ZVX_TEXT_PREFIXED),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
        EXPECT_EQ(allochook::Allocations(), 1u);
        EXPECT_LE(allochook::LastAllocationSize(), units.size());
        EXPECT_EQ(text, nullptr);
    }
    for (const int width : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "fixed length, width " << width);
        Tresk file;
        InitializeAndOpen(file, MakeFile("text.bin", units));
        char16_t *text = nullptr;
        // Called twice with the same pointer, each time from position 0. INT32_MAX is the largest
        // width that can be asked for, and adding a terminator to it would overflow 32 bits.
        const auto read = [&] {
            return width == 1 ? file.GetTextAlloc(&text, INT32_MAX, 0, ZVX_TEXT_STRING)
                              : file.GetUnicodeTextAlloc(&text, INT32_MAX, 0, ZVX_TEXT_STRING);
        };
        {
            // Makes the first allocation fail, which lets the test see the size of that request by
            // itself. The scope ends before the second read, which needs memory again.
            allochook::Scope failing(1);
            EXPECT_TRUE(FailedWith(file, read(), ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY));
            EXPECT_LE(allochook::LastAllocationSize(), units.size()) << "the first allocation";
        }
        // At width 1 this is 5, with a result of 6 and position 5. At width 2 it is 5 / 2 = 2,
        // with a result of 3 and position 4, the odd byte left unread.
        const std::int32_t whole = static_cast<std::int32_t>(units.size()) / width;
        // Depends on the failed read having left the pointer null, as a non-null one would be
        // taken for a buffer of the caller's.
        EXPECT_EQ(read(), whole + 1);
        EXPECT_EQ(file.GetPosition(), whole * width);
        ::operator delete(text);
    }
}

}  // namespace
