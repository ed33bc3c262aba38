/*
 * Checks the BSTR functions by their results and by the memory around the string: the byte count
 * before it and the zero after it. The cases cover allocation by units and by bytes, null and
 * empty input, lengths that are too large, and reallocation, including from a source inside the
 * string being replaced. Each test frees the strings it allocates.
 */
#include <cstdint>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "OleAutTestSupport.h"

using oleaut_test::View;
using namespace std::string_view_literals;

TEST(OleAutBstr, CountPrecedesTerminatedUnits) {
    BSTR text = SysAllocString(u"abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(View(text), u"abc"sv);
    EXPECT_EQ(text[3], u'\0');
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(SysStringByteLen(text), 6u);
    DWORD count;
    // The count sits in the four bytes before the first unit and is in bytes without the
    // terminator: 3 units give 6.
    std::memcpy(&count, reinterpret_cast<char *>(text) - 4, sizeof count);
    EXPECT_EQ(count, 6u);
    // The text itself is aligned to 8, not the count, which therefore starts 4 bytes past a
    // multiple of 8.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(text) % 8, 0u);
    SysFreeString(text);
}

TEST(OleAutBstr, NullAndEmptyStrings) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);

    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], u'\0');
    SysFreeString(empty);
}

TEST(OleAutBstr, LengthGivenKeepsEmbeddedZeros) {
    const char16_t units[] = {u'a', 0, u'b', 0, 0};
    // Four of the five units are taken, so the zero after 'b' belongs to the string and is not its
    // terminator.
    BSTR text = SysAllocStringLen(units, 4);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(View(text), std::u16string_view(units, 4));
    SysFreeString(text);

    // With no source the length still counts, and the units are expected to be zero.
    BSTR blank = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(View(blank), std::u16string_view(u"\0\0\0", 3));
    SysFreeString(blank);
}

TEST(OleAutBstr, ByteLengthMayBeOdd) {
    BSTR bytes = SysAllocStringByteLen("xyz", 3);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    // The length in units is rounded down: 3 bytes hold 1 whole unit.
    EXPECT_EQ(SysStringLen(bytes), 1u);
    const char *raw = reinterpret_cast<const char *>(bytes);
    EXPECT_EQ(std::string_view(raw, 4), std::string_view("xyz\0", 4));
    SysFreeString(bytes);
}

TEST(OleAutBstr, TooLongIsRefused) {
    // 0x40000000 units are 0x80000000 bytes, the same size that the next line asks for in bytes.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x40000000), nullptr);
    EXPECT_EQ(SysAllocStringByteLen(nullptr, 0x80000000u), nullptr);
    BSTR text = SysAllocString(u"kept");
    EXPECT_EQ(SysReAllocStringLen(&text, nullptr, 0x40000000), FALSE);
    EXPECT_EQ(View(text), u"kept"sv);
    SysFreeString(text);
}

TEST(OleAutBstr, ReAllocReplacesTheString) {
    BSTR text = SysAllocString(u"first");
    ASSERT_EQ(SysReAllocString(&text, u"second one"), TRUE);
    EXPECT_EQ(View(text), u"second one"sv);
    // The source starts at the 'o' of "one" inside the old string, so the old memory must stay
    // valid until the units are copied.
    ASSERT_EQ(SysReAllocString(&text, text + 7), TRUE);  // a part of itself
    EXPECT_EQ(View(text), u"one"sv);
    ASSERT_EQ(SysReAllocString(&text, nullptr), TRUE);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(SysReAllocString(nullptr, u"x"), FALSE);
}

TEST(OleAutBstr, ReAllocLenTakesExactlyTheUnitsGiven) {
    struct Case {
        const char16_t *old;
        const char16_t *source;  // null: keep the old units
        UINT length;
        std::u16string_view expected;
    };
    // The null-source rows shorten "abcdef" to "abc" and extend "ab" with two zero units. The last
    // row has length 0 and must still give an allocated string, not null.
    const Case cases[] = {
        {u"abcdef", u"xy", 2, u"xy"sv},   {u"abcdef", u"x\0y", 3, u"x\0y"sv},
        {nullptr, u"new", 3, u"new"sv},   {u"abcdef", nullptr, 3, u"abc"sv},
        {u"ab", nullptr, 4, u"ab\0\0"sv}, {u"abc", u"", 0, u""sv},
    };
    for (const Case &c : cases) {
        BSTR text = SysAllocString(c.old);
        ASSERT_EQ(SysReAllocStringLen(&text, c.source, c.length), TRUE);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(View(text), c.expected) << c.length;
        EXPECT_EQ(text[c.length], u'\0');
        SysFreeString(text);
    }
}

TEST(OleAutBstr, ReAllocLenFromInsideItself) {
    BSTR text = SysAllocString(u"0123456789");
    // Units 2 to 6 are taken from the middle of the old string, so the copy ends before the old
    // terminator and needs its own.
    ASSERT_EQ(SysReAllocStringLen(&text, text + 2, 5), TRUE);
    EXPECT_EQ(View(text), u"23456"sv);
    SysFreeString(text);
    EXPECT_EQ(SysReAllocStringLen(nullptr, u"x", 1), FALSE);
}
