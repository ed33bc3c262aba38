// Search results on small files: directions, starting positions and ranges, byte orders, texts
// with and without case, prefixed and bare, 8-bit and UTF-16, and VARIANT patterns.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SearchTest.h"
#include <testkit/Variant.h>

namespace {

constexpr std::int32_t kReverse = ZVX_FIND_REVERSE;
constexpr std::int32_t kBare = ZVX_FIND_TEXT_STRING;
constexpr std::int32_t kCase = ZVX_FIND_TEXT_MATCHCASE;
// Differs from kLittleEndian in one bit, so two runs with the same bytes compare nothing but the
// byte order.
constexpr std::int32_t kBigEndian = ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND;
constexpr std::int32_t kLittleEndian = ZVX_MODE_RDWR_CLOSE;

using EngineSearch = SearchTest;

TEST_F(EngineSearch, FindsTheFirstMatchFromTheStartingSide) {
    // The pattern bc occurs at 1 and at 3, so the answer tells which side the search came from.
    OpenWith({'a', 'b', 'c', 'b', 'c'});
    const unsigned char bc[] = {'b', 'c'};
    const struct {
        std::int32_t position;  // the current position, for a negative start
        std::int32_t start;
        // The bytes the window holds, the start included: forward from 2, a range of 2 covers 2
        // and 3; in reverse from 4 it covers 4 and 3. With -1 the window reaches the end of the
        // file, or its beginning in reverse.
        std::int32_t range;
        std::int32_t options;
        // The offset of the match's first byte in either direction. In reverse from 3, the match
        // at 3 would end at 4, above the start, so the answer is 1.
        std::int32_t found;
    } cases[] = {
        {0, 0, -1, 0, 1},
        {0, 0, -1, kReverse, 3},  // start 0 in reverse: from the last byte
        {0, 2, -1, 0, 3},
        {0, 3, -1, kReverse, 1},  // the match must end at or below the start
        {0, 4, -1, kReverse, 3},
        {0, 1, 2, 0, 1},
        {0, 2, 2, 0, kNotFound},
        {0, 1, 1, 0, kNotFound},  // a window shorter than the pattern
        {0, 0, 100, 0, 1},        // a range cut to the file
        {0, 4, 2, kReverse, 3},
        {0, 2, 2, kReverse, 1},
        {0, 4, 1, kReverse, kNotFound},
        {0, 5, -1, 0, kNotFound},  // a start at the end of the file
        {0, 5, -1, kReverse, kNotFound},
        {0, 100, -1, 0, kNotFound},
        {2, -1, -1, 0, 3},  // the current position
        {4, -1, -1, kReverse, 3},
        {0, -1, -1, kReverse, kNotFound},  // the current position 0 is a start, not the end
        {5, -1, -1, 0, kNotFound},
        {1, 1, -1, ZVX_FIND_TEXT_STRING | ZVX_FIND_TEXT_MATCHCASE, 1},  // text bits change nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "position " << c.position << ", start " << c.start
                                          << ", range " << c.range << ", options " << c.options);
        // Set for each row, as the negative starts read it and the last check compares with it.
        ASSERT_EQ(m_file.SetPosition(c.position), 0);
        EXPECT_EQ(m_file.FindByte(bc, 2, c.start, c.range, c.options), c.found);
        // Finding nothing is a result, not an error, so the error state must be clear for those
        // rows too.
        EXPECT_TRUE(Clean(m_file));
        EXPECT_EQ(m_file.GetPosition(), c.position);
    }
}

TEST_F(EngineSearch, RefusesWhatCannotBeAPattern) {
    OpenWith({'a', 'b', 'c'});
    const unsigned char b = 'b';
    const Variant shorts = Variant::Shorts({1, 2, 3});
    const Variant empty;
    const struct {
        const char *name;
        // The rows differ in operation and argument types, so each wraps its call. The locals are
        // captured by reference and must outlive the loop.
        std::function<std::int32_t()> search;
    } cases[] = {
        {"null bytes", [&] { return m_file.FindByte(nullptr, 1, 0, -1, 0); }},
        {"no elements", [&] { return m_file.FindByte(&b, 0, 0, -1, 0); }},
        {"a negative count", [&] { return m_file.FindByte(&b, -1, 0, -1, 0); }},
        {"range 0", [&] { return m_file.FindByte(&b, 1, 0, 0, 0); }},
        {"element size 0", [&] { return m_file.FindBinary(&b, 1, 0, 0, -1, 0); }},
        {"a null text",
         [&] { return m_file.FindTextA(static_cast<const char *>(nullptr), -1, 0, -1, 0); }},
        {"no characters", [&] { return m_file.FindTextA("b", 0, 0, -1, 0); }},
        {"no UTF-16 characters", [&] { return m_file.FindUnicodeText(u"b", 0, 0, -1, 0); }},
        {"a null text to convert",
         [&] { return m_file.FindTextA(static_cast<const char16_t *>(nullptr), -1, 0, -1, 0); }},
        {"no characters to convert", [&] { return m_file.FindUnicodeText("b", 0, 0, -1, 0); }},
        {"a null VARIANT", [&] { return m_file.FindVariant(nullptr, -1, 0, -1, 0); }},
        {"no VARIANT values", [&] { return m_file.FindVariant(&shorts, 0, 0, -1, 0); }},
        {"more values than the VARIANT holds",
         [&] { return m_file.FindVariant(&shorts, 4, 0, -1, 0); }},
        {"an empty VARIANT", [&] { return m_file.FindVariant(&empty, -1, 0, -1, 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One answer for all rows: the arguments are refused as such and not reported as a pattern
        // that was not found.
        EXPECT_TRUE(FailedWith(m_file, c.search(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    }
    const unsigned char bc[] = {'b', 'c'};
    // A window too small for the pattern is valid input, unlike a range of 0: the answer is not
    // found, with no error set.
    EXPECT_EQ(m_file.FindByte(bc, 2, 0, 1, 0), kNotFound) << "a range of 1 for 2 bytes";
    EXPECT_TRUE(Clean(m_file));

    // The arguments of this search are good, so the error must come from the missing file and name
    // the handle.
    Tresk unbound;
    ASSERT_EQ(unbound.Initialize(ZVX_MODE_RDWR, 64), 0);
    EXPECT_TRUE(FailedWith(unbound, unbound.FindByte(&b, 1, 0, -1, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_HANDLE));
}

TEST_F(EngineSearch, NumbersAreReversedElementByElementInBigEndianMode) {
    // Holds 1 to 8 rising from offset 1 and falling from offset 10, with 0xFF around them. A
    // big-endian number matches in the rising run and a little-endian one in the falling run:
    // 0x0102 is 01 02 at 1, or 02 01 at 16.
    const Bytes file = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1, 0xFF};
    // As a pair in little-endian order these are 02 01 04 03, which is in neither run. In
    // big-endian order they are 01 02 03 04 at 1, so the elements keep their order while the bytes
    // of each are reversed.
    const std::int16_t shorts[] = {0x0102, 0x0304};
    const std::int16_t high = 0x0708;
    const std::int32_t long1234 = 0x01020304;
    float float1234;
    // Copies the bits, so that the float is stored as the bytes 1 to 4; assigning the integer
    // would convert its value.
    std::memcpy(&float1234, &long1234, 4);
    const std::uint64_t bits = 0x0102030405060708;
    double double18;
    std::memcpy(&double18, &bits, 8);
    const unsigned char pair[] = {1, 2};
    // For FindBinary the elements are plain bytes: 8 7 6 5 is found at 10 in both modes, although
    // it is passed as two 2-byte elements.
    const unsigned char quad[] = {8, 7, 6, 5};
    const struct {
        const char *name;
        std::function<std::int32_t(Tresk &)> search;
        std::int32_t littleEndian;
        std::int32_t bigEndian;
    } cases[] = {
        {"FindShort 0x0102", [&](Tresk &f) { return f.FindShort(shorts, 1, 0, -1, 0); }, 16, 1},
        {"FindShort 0x0708", [&](Tresk &f) { return f.FindShort(&high, 1, 0, -1, 0); }, 10, 7},
        {"FindShort 0x0102 0x0304", [&](Tresk &f) { return f.FindShort(shorts, 2, 0, -1, 0); },
         kNotFound, 1},
        {"FindLong", [&](Tresk &f) { return f.FindLong(&long1234, 1, 0, -1, 0); }, 14, 1},
        {"FindFloat", [&](Tresk &f) { return f.FindFloat(&float1234, 1, 0, -1, 0); }, 14, 1},
        {"FindDouble", [&](Tresk &f) { return f.FindDouble(&double18, 1, 0, -1, 0); }, 10, 1},
        {"FindBinary of 2-byte elements",
         [&](Tresk &f) { return f.FindBinary(pair, 1, 2, 0, -1, 0); }, 1, 1},
        {"FindBinary of two 2-byte elements",
         [&](Tresk &f) { return f.FindBinary(quad, 2, 2, 0, -1, 0); }, 10, 10},
        {"FindByte", [&](Tresk &f) { return f.FindByte(pair, 2, 0, -1, 0); }, 1, 1},
        {"FindLong in reverse", [&](Tresk &f) { return f.FindLong(&long1234, 1, 0, -1, kReverse); },
         14, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same bytes are opened again for each mode, so a different offset can come just from
        // the byte order.
        OpenWith(file, kLittleEndian);
        EXPECT_EQ(c.search(m_file), c.littleEndian);
        OpenWith(file, kBigEndian);
        EXPECT_EQ(c.search(m_file), c.bigEndian);
        EXPECT_TRUE(Clean(m_file));
    }
}

// What the 8-bit and the UTF-16 tables have in common. The text stays outside, as its character
// type differs between them.
struct TextCase {
    const char *name;
    Bytes file;
    std::int32_t mode;
    // With -1 the text runs to its terminating zero; a larger number than the text has characters
    // gives the same.
    std::int32_t count;  // NumberOfCharacters
    std::int32_t options;
    std::int32_t found;
};

// A prefixed text is stored as a four-byte count and its characters, and the offset found is that
// of the count. In the row that matches case, the first text takes offsets 0 to 6 and differs in
// case, so the answer is 7.
TEST_F(EngineSearch, EightBitTexts) {
    const struct {
        TextCase c;
        // Kept short of a length, as the search finds the end itself: an empty text with a prefix
        // is four zero bytes, while a bare one has nothing to look for.
        const char *text;
    } cases[] = {
        {{"prefixed, either case", {'x', 3, 0, 0, 0, 'A', 'B', 'C'}, kLittleEndian, -1, 0, 1},
         "abc"},
        {{"prefixed, matching case",
          {3, 0, 0, 0, 'A', 'B', 'C', 3, 0, 0, 0, 'a', 'b', 'c'},
          kLittleEndian,
          -1,
          kCase,
          7},
         "abc"},
        {{"the prefix must hold the count",
          {'a', 'b', 'c', 2, 0, 0, 0, 'a', 'b', 'c'},
          kLittleEndian,
          -1,
          0,
          kNotFound},
         "abc"},
        {{"bare, either case", {'x', 'A', 'b', 'C'}, kLittleEndian, -1, kBare, 1}, "abc"},
        {{"bare, matching case",
          {'A', 'b', 'C', 'a', 'b', 'c'},
          kLittleEndian,
          -1,
          kBare | kCase,
          3},
         "abc"},
        {{"the pattern's letters fold too", {'a', 'b', 'c'}, kLittleEndian, -1, kBare, 0}, "ABC"},
        {{"the count cuts the text", {3, 0, 0, 0, 'a', 'b', 'c'}, kLittleEndian, 3, 0, 0},
         "abcdef"},
        {{"a count beyond the text", {3, 0, 0, 0, 'a', 'b', 'c'}, kLittleEndian, 10, 0, 0}, "abc"},
        {{"an empty text is an empty prefixed text", {1, 0, 0, 0, 0}, kLittleEndian, -1, 0, 1}, ""},
        {{"an empty bare text is never found", {0, 0, 0, 0}, kLittleEndian, -1, kBare, kNotFound},
         ""},
        {{"accented letters compare exactly", {0xC9, 0xE9}, kLittleEndian, -1, kBare, 1}, "\xE9"},
        {{"the neighbours of A-Z do not fold", {'@', '`'}, kLittleEndian, -1, kBare, 1}, "`"},
        {{"the neighbours of Z do not fold", {'[', '{'}, kLittleEndian, -1, kBare, 1}, "{"},
        {{"a big-endian prefix",
          {3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 3, 'A', 'B', 'C'},
          kBigEndian,
          -1,
          0,
          7},
         "abc"},
        {{"8-bit text is never reversed", {'c', 'b', 'a', 'a', 'b', 'c'}, kBigEndian, -1, kBare, 3},
         "abc"},
        {{"reverse, either case",
          {'a', 'b', 'c', 'x', 'A', 'B', 'C'},
          kLittleEndian,
          -1,
          kBare | kReverse,
          4},
         "abc"},
        {{"reverse, matching case",
          {'a', 'b', 'c', 'x', 'A', 'B', 'C'},
          kLittleEndian,
          -1,
          kBare | kReverse | kCase,
          0},
         "abc"},
    };
    for (const auto &[c, text] : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(c.file, c.mode);
        // Declared after the file is opened, so that the limit applies to the reads of the search.
        ReadLimit limit;
        // The start is 0 in each row; with the reverse bit this means from the last byte. In
        // abcxABC that finds 4 without case and 0 when case must match.
        EXPECT_EQ(m_file.FindTextA(text, c.count, 0, -1, c.options), c.found);
        EXPECT_TRUE(Clean(m_file));
    }
}

// The count in the prefix is in units, so ab has the prefix 2 and four bytes of text. In
// big-endian mode the prefix and each unit are reversed: 0 0 0 2, then 0 A 0 B.
TEST_F(EngineSearch, UnicodeTexts) {
    // Bare units may begin at an odd offset, as the row with A at 1 shows. The bytes 0 a a 0 hold
    // a big-endian a at 0 and a little-endian one at 2, so the mode decides which of them counts.
    const struct {
        TextCase c;
        // U+6100 has the byte of a in its high half and must not fold to U+4100. U+8A9E has its
        // top bit set, so it would compare wrongly if either side were widened as a signed number.
        const char16_t *text;
    } cases[] = {
        {{"prefixed, big-endian, either case", {0, 0, 0, 2, 0, 'A', 0, 'B'}, kBigEndian, -1, 0, 0},
         u"ab"},
        {{"prefixed, little-endian, either case",
          {2, 0, 0, 0, 'A', 0, 'B', 0},
          kLittleEndian,
          -1,
          0,
          0},
         u"ab"},
        {{"prefixed, big-endian, matching case",
          {0, 0, 0, 2, 0, 'A', 0, 'B', 0, 0, 0, 2, 0, 'a', 0, 'b'},
          kBigEndian,
          -1,
          kCase,
          8},
         u"ab"},
        {{"prefixed, little-endian, matching case",
          {2, 0, 0, 0, 'A', 0, 'B', 0, 2, 0, 0, 0, 'a', 0, 'b', 0},
          kLittleEndian,
          -1,
          kCase,
          8},
         u"ab"},
        {{"bare, little-endian units only", {0, 'a', 'a', 0}, kLittleEndian, -1, kBare, 2}, u"a"},
        {{"bare, big-endian units only", {'a', 0, 0, 'a'}, kBigEndian, -1, kBare, 2}, u"a"},
        {{"a unit is tried at every byte", {'x', 'A', 0}, kLittleEndian, -1, kBare, 1}, u"a"},
        {{"a letter in the high byte is no letter", {0, 'A', 0, 'a'}, kLittleEndian, -1, kBare, 2},
         u"\u6100"},
        {{"a letter in the high byte, big-endian", {'A', 0, 'a', 0}, kBigEndian, -1, kBare, 2},
         u"\u6100"},
        {{"units above 0x8000 without case",
          {'x', 0x9E, 0x8A, 0xDE, 0x8B},
          kLittleEndian,
          -1,
          kBare,
          1},
         u"\u8A9E\u8BDE"},
        {{"units above 0x8000 matching case",
          {'x', 0x9E, 0x8A, 0xDE, 0x8B},
          kLittleEndian,
          -1,
          kBare | kCase,
          1},
         u"\u8A9E\u8BDE"},
        {{"units above 0x8000, big-endian",
          {'x', 0x8A, 0x9E, 0x8B, 0xDE},
          kBigEndian,
          -1,
          kBare,
          1},
         u"\u8A9E\u8BDE"},
        {{"units above 0x8000, big-endian, matching case",
          {'x', 0x8A, 0x9E, 0x8B, 0xDE},
          kBigEndian,
          -1,
          kBare | kCase,
          1},
         u"\u8A9E\u8BDE"},
        {{"accented letters compare exactly", {0xC9, 0, 0xE9, 0}, kLittleEndian, -1, kBare, 2},
         u"\u00E9"},
        {{"the count cuts the text", {'A', 0, 'B', 0, 'D', 0}, kLittleEndian, 2, kBare, 0}, u"abc"},
        {{"an empty text is an empty prefixed text", {1, 0, 0, 0, 0}, kBigEndian, -1, 0, 1}, u""},
        {{"an empty bare text is never found", {0, 0, 0, 0}, kLittleEndian, -1, kBare, kNotFound},
         u""},
        {{"reverse, either case",
          {'a', 0, 'b', 0, 'A', 0, 'B', 0},
          kLittleEndian,
          -1,
          kBare | kReverse,
          4},
         u"ab"},
        {{"reverse, matching case",
          {'a', 0, 'b', 0, 'A', 0, 'B', 0},
          kLittleEndian,
          -1,
          kBare | kReverse | kCase,
          0},
         u"ab"},
        {{"reverse, prefixed", {2, 0, 0, 0, 'a', 0, 'b', 0, 'x'}, kLittleEndian, -1, kReverse, 0},
         u"ab"},
    };
    for (const auto &[c, text] : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(c.file, c.mode);
        ReadLimit limit;
        // Both orders and both case rules go through the same call; what sets the rows apart is
        // the mode of the file and the options.
        EXPECT_EQ(m_file.FindUnicodeText(text, c.count, 0, -1, c.options), c.found);
        EXPECT_TRUE(Clean(m_file));
    }
}

// The walk down a reverse window compares a UTF-16 unit at the byte below; at the window's lowest
// byte there is none, and nothing lower can match.
TEST_F(EngineSearch, AReverseBareUnicodeSearchEndsAtTheLowestByteOfTheWindow) {
    // Each row places the text, or its last unit, so that the walk reaches the bottom of the
    // window without a match, with and without file bytes below it.
    const struct {
        const char *name;
        Bytes file;
        const char16_t *text;
        std::int32_t start;
        // With start 5, a range of 3 leaves bytes 3 to 5, so the a at 0 is outside. A range of 5
        // leaves 1 to 5: the b at 2 is inside, but its a at 0 is one byte below.
        std::int32_t range;
    } cases[] = {
        {"one unit, nowhere in the file", {'b', 0, 'c', 0}, u"a", 0, -1},
        {"one unit, nowhere in the window", {'a', 0, 'b', 0, 'c', 0}, u"a", 5, 3},
        {"a match that would begin below the file", {0, 'b', 0, 'x'}, u"ab", 0, -1},
        {"a match that would begin below the window", {'a', 0, 'b', 0, 'x', 0}, u"ab", 5, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(c.file);
        // Counts the reads of this search alone, because the file is already open.
        ReadLimit limit;
        // Kept in a variable so that the search is over before its reads are counted.
        const std::int32_t result =
            m_file.FindUnicodeText(c.text, -1, c.start, c.range, kBare | kReverse);
        EXPECT_EQ(result, kNotFound);
        // The result alone does not show how the scan ended; staying below the limit shows that it
        // stopped by itself.
        EXPECT_LT(faultplan::Calls(Service::ReadFile), ReadLimit::kReads)
            << "the scan kept re-reading the lowest byte of the window";
    }
}

TEST_F(EngineSearch, TextsInTheOtherWidthAreConvertedThroughTheCodePage) {
    // The operation decides the stored width and the argument is converted to it. The prefix then
    // counts the converted characters: abcdef cut to 3 is found behind a 3.
    const struct {
        const char *name;
        Bytes file;
        std::int32_t mode;
        // The calls pick an overload by the type of the literal, which a table of plain text
        // pointers could not express.
        std::function<std::int32_t(Tresk &)> search;
        std::int32_t found;
    } cases[] = {
        {"UTF-16 to 8-bit, prefixed",
         {'x', 3, 0, 0, 0, 'A', 'B', 'C'},
         kLittleEndian,
         [](Tresk &f) { return f.FindTextA(u"abc", -1, 0, -1, 0); },
         1},
        {"UTF-16 to 8-bit, cut",
         {'x', 3, 0, 0, 0, 'A', 'B', 'C'},
         kLittleEndian,
         [](Tresk &f) { return f.FindTextA(u"abcdef", 3, 0, -1, 0); },
         1},
        {"UTF-16 to 8-bit, accented",
         {0xC9, 0xE9},
         kLittleEndian,
         [](Tresk &f) { return f.FindTextA(u"\u00E9", -1, 0, -1, kBare); },
         1},
        {"8-bit to UTF-16, big-endian",
         {0, 0, 0, 2, 0, 'A', 0, 'B'},
         kBigEndian,
         [](Tresk &f) { return f.FindUnicodeText("ab", -1, 0, -1, 0); },
         0},
        {"8-bit to UTF-16, accented",
         {0xC9, 0, 0xE9, 0},
         kLittleEndian,
         [](Tresk &f) { return f.FindUnicodeText("\xE9", -1, 0, -1, kBare); },
         2},
        {"8-bit to UTF-16, empty",
         {'x', 0, 0, 0, 0},
         kLittleEndian,
         [](Tresk &f) { return f.FindUnicodeText("", -1, 0, -1, 0); },
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(c.file, c.mode);
        // The accented rows depend on the code page in force here, where U+00E9 and the byte 0xE9
        // are the same letter, so they have to run before the code page is changed below.
        EXPECT_EQ(c.search(m_file), c.found);
        EXPECT_TRUE(Clean(m_file));
    }

    // In UTF-8 the 8-bit form of é takes two bytes, more than the one unit it came from.
    m_file.SetCodePage(winapi::CP_UTF8);
    // The letter becomes 0xC3 0xA9. The search must fail with invalid data rather than look for
    // the first of the two bytes alone.
    EXPECT_TRUE(FailedWith(m_file, m_file.FindTextA(u"\u00E9", -1, 0, -1, kBare),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
}

TEST_F(EngineSearch, VariantPatterns) {
    // The stored form of a little-endian string: a count of units in four bytes, then two bytes
    // for each unit.
    const Bytes lowerAb = {2, 0, 0, 0, 'a', 0, 'b', 0};
    const struct {
        const char *name;
        Bytes file;
        std::int32_t mode;
        // Builds the VARIANT when its row runs, so rows can hold a number, a string or an array in
        // the same way.
        std::function<Variant()> make;
        // The number of values to take from the VARIANT, not of characters; -1 takes all.
        std::int32_t count;
        std::int32_t options;
        std::int32_t found;
    } cases[] = {
        {"a string in either case",
         {'x', 2, 0, 0, 0, 'A', 0, 'B', 0},
         kLittleEndian,
         [] { return Variant(u"ab"); },
         -1,
         0,
         1},
        {"a string, match case has no effect",
         {'x', 2, 0, 0, 0, 'A', 0, 'B', 0},
         kLittleEndian,
         [] { return Variant(u"ab"); },
         -1,
         kCase,
         1},
        {"the pattern's string folds too", lowerAb, kLittleEndian,
         [] { return Variant(u"AB"); }, -1, 0, 0},
        {"a string as stored", lowerAb, kLittleEndian, [] { return Variant(u"ab"); },
         -1, 0, 0},
        {"a string, big-endian",
         {0, 0, 0, 2, 0, 'A', 0, 'B'},
         kBigEndian,
         [] { return Variant(u"ab"); },
         -1,
         0,
         0},
        {"an empty string",
         {'x', 0, 0, 0, 0},
         kLittleEndian,
         [] { return Variant(u""); },
         -1,
         0,
         1},
        {"a long",
         {1, 0, 0, 0, 0, 0, 0, 1},
         kLittleEndian,
         [] { return Variant(1); },
         -1,
         0,
         0},
        {"a long, big-endian",
         {1, 0, 0, 0, 0, 0, 0, 1},
         kBigEndian,
         [] { return Variant(1); },
         -1,
         0,
         4},
        {"a byte and a string",
         {'x', 5, 2, 0, 0, 0, 'a', 0, 'B', 0},
         kLittleEndian,
         [] {
             // The values follow each other without padding: the byte 5 at 1, the count at 2 and
             // the units from 6. Strings still fold among numbers, so the stored B matches b.
             std::vector<Variant> elements;
             elements.push_back(Variant::Byte(5));
             elements.push_back(Variant(u"ab"));
             return Variant::Variants(std::move(elements));
         },
         -1,
         0,
         1},
        {"a string and a short, big-endian",
         {0, 0, 0, 1, 0, 'A', 0, 7},
         kBigEndian,
         [] {
             // Each value is reversed by itself: the count as 0 0 0 1, the unit as 0 A and the
             // short as 0 7.
             std::vector<Variant> elements;
             elements.push_back(Variant(u"a"));
             elements.push_back(Variant::Short(7));
             return Variant::Variants(std::move(elements));
         },
         -1,
         0,
         0},
        {"the first two of three shorts",
         {1, 0, 3, 0, 1, 0, 2, 0},
         kLittleEndian,
         [] {
             // A count of 2 makes the pattern 1 0 2 0. It fails at 0, where 3 follows the 1, and
             // matches at 4; the third short is not compared.
             return Variant::Shorts({1, 2, 3});
         },
         2,
         0,
         4},
        {"three shorts, big-endian, in reverse",
         {0, 1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 3},
         kBigEndian,
         [] {
             // The six bytes occur at 0 and at 6. The search starts from the last byte and meets
             // the one at 6 first.
             return Variant::Shorts({1, 2, 3});
         },
         -1,
         kReverse,
         6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(c.file, c.mode);
        // Has to stay alive during the search, which gets its address.
        const Variant variant = c.make();
        ReadLimit limit;
        EXPECT_EQ(m_file.FindVariant(&variant, c.count, 0, -1, c.options), c.found);
        EXPECT_TRUE(Clean(m_file));
    }
}

TEST_F(EngineSearch, FindVarTakesTheTypeAndTheByteOrderItIsGiven) {
    // The number 1 is stored in little-endian order at 0 and in big-endian order at 4.
    OpenWith({1, 0, 0, 0, 0, 0, 0, 1});
    const Variant one = Variant(1);
    // The last argument asks for no reversal, so the match is the one at 0. VT_UI4 has the size of
    // the VARIANT's own VT_I4 and is accepted for it.
    EXPECT_EQ(m_file.FindVar(&one, 1, VT_UI4, 0, -1, 0, 0), 0) << "a compatible type";
    // The same open file now gives 4, so the argument decides the order here and not the mode of
    // the file. VT_VARIANT leaves the type to the VARIANT itself.
    EXPECT_EQ(m_file.FindVar(&one, 1, VT_VARIANT, 0, -1, 0, 1), 4) << "reversed as asked";
    EXPECT_TRUE(FailedWith(m_file, m_file.FindVar(&one, 1, VT_I2, 0, -1, 0, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER))
        << "a type the VARIANT is not compatible with";
}

// Runs that do not describe the pattern, given straight to the engine.
TEST_F(EngineSearch, RunsMustDescribeTheVariantPattern) {
    OpenWith(PatternBytes(64));
    // Read as a string this has a count of 5, which needs 4 + 10 bytes, while the pattern has 6.
    const unsigned char pattern[] = {5, 0, 0, 0, 'a', 0};
    const struct {
        const char *name;
        // Each run is created once with the table and handed to the list of its row, so the rows
        // cannot be walked a second time.
        std::vector<TKVarMap *> runs;
        // The bytes of the pattern that the runs must fit into. Two VT_I4 need 8 of 6; with 4, the
        // first VT_I4 takes them all and leaves none for the VT_I2.
        std::int32_t length;
        int swap;
        std::int32_t error;
    } cases[] = {
        {"a type outside the table", {new TKVarMap(20, 1)}, 6, 0, ERROR_INVALID_PARAMETER},
        {"a string longer than the pattern", {new TKVarMap(VT_BSTR, 1)}, 6, 0, ERROR_INVALID_DATA},
        {"numbers beyond the pattern", {new TKVarMap(VT_I4, 2)}, 6, 1, ERROR_INVALID_DATA},
        {"a run beyond the pattern",
         {new TKVarMap(VT_I4, 1), new TKVarMap(VT_I2, 1)},
         4,
         1,
         ERROR_INVALID_DATA},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each row, so that no runs of an earlier row are left in it.
        IData<TKVarMap *> runs(SearchProbe::DelVarMap, 1);
        for (TKVarMap *run : c.runs)
            ASSERT_GT(runs.Add(run), 0);
        // The runs are checked against the pattern before any result is given, so a bad
        // description is an error and not a pattern that was not found.
        EXPECT_TRUE(FailedWith(m_file,
                               m_file.Search(pattern, 1, c.length, 0, -1, 0, 0, c.swap, &runs),
                               ZVX_FAILURE_INTERNAL, c.error));
    }
    IData<TKVarMap *> runs(SearchProbe::DelVarMap, 1);
    ASSERT_GT(runs.Add(new TKVarMap(VT_BSTR, 1)), 0);
    // The same run failed above with invalid data. With the text argument set to 1 the error is an
    // invalid parameter, so the clash is noticed before the run is compared with the pattern.
    EXPECT_TRUE(FailedWith(m_file, m_file.Search(pattern, 1, 6, 0, -1, 0, 1, 0, &runs),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER))
        << "a text and runs together";
}

TEST_F(EngineSearch, LeavesThePositionAndFindsWhatTheWindowHolds) {
    OpenWith(PatternBytes(100));
    std::int32_t value = 0;
    // Reads four bytes at 40, which also loads the window that the bytes written next fall into.
    ASSERT_EQ(m_file.GetLong(&value, 1, 40), 1);
    const unsigned char marks[] = {0xFE, 0xFD};
    ASSERT_EQ(m_file.PutByte(marks, 2, 70), 2);  // still in the window
    // Writing at 70 moved the position to 72, so it is put back before the next read.
    ASSERT_EQ(m_file.SetPosition(44), 0);
    // Reads at the current position and moves it from 44 to 48. It is also the last read before
    // the search, which UnGet could otherwise take back.
    ASSERT_EQ(m_file.GetLong(&value, 1, -1), 1);

    EXPECT_EQ(m_file.FindByte(marks, 2, 0, -1, 0), 70);
    EXPECT_EQ(m_file.GetPosition(), 48);
    // The search reports no transfer of its own and does not leave the count of the read before
    // it.
    EXPECT_EQ(m_file.GetTransfer(), 0);
    // The search has ended the state in which a read can be undone, so UnGet is refused instead of
    // going back to 44.
    EXPECT_TRUE(FailedWith(m_file, m_file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS))
        << "a search is no read";
    // Read through the path and not through m_file, so this sees what is in the file itself.
    EXPECT_EQ(ReadWholeFile(m_path)[70], 0xFE) << "the window was written back first";
    EXPECT_EQ(m_file.FindByte(marks, 2, -1, -1, 0), 70) << "from the current position";
    // From 48 downwards the marks at 70 are out of reach, so the start is the position kept by the
    // searches before.
    EXPECT_EQ(m_file.FindByte(marks, 2, -1, -1, kReverse), kNotFound);
}

}  // namespace
