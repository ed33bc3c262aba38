/*
 * Checks MultiByteToWideChar and WideCharToMultiByte across single-byte, double-byte, symbol and
 * Unicode code pages. Tables pair a code page with bytes and text, and two helpers run each
 * conversion as a size query followed by a fill, so a wrong size fails as surely as wrong text.
 * Later tests call the functions directly where counts, buffer room or error codes matter. Errors
 * travel through GetLastError, which has to be read before another call can replace it.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>
#include <winapi/UnicodeText.h>

#include <testkit/MalformedUtf8.h>

using namespace winapi;

namespace {

// Converts with a size query first, then into a buffer of exactly that size.
std::u16string ToWide(UINT codePage, const std::string &bytes) {
    // The explicit size lets zero bytes inside the text take part in the conversion. Empty input
    // does not suit this helper, since it expects a size above zero.
    const int size = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    EXPECT_GT(needed, 0) << "error " << GetLastError();
    // A failed query returns 0, and clamping keeps a negative result from turning into a huge
    // size_t. The '#' filler makes units that the second call left unwritten stand out.
    std::u16string text(static_cast<std::size_t>(std::max(needed, 0)), u'#');
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.data(), size, text.data(), needed), needed);
    return text;
}

// Mirrors ToWide for the other direction. Both calls get the same default character and flag
// pointer, so after the return the flag holds what the filling call stored, not what the size
// query stored.
std::string ToBytes(UINT codePage, const std::u16string &text, const char *defaultChar = nullptr,
                    BOOL *usedDefault = nullptr) {
    const int size = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, defaultChar, usedDefault);
    EXPECT_GT(needed, 0) << "error " << GetLastError();
    std::string bytes(static_cast<std::size_t>(std::max(needed, 0)), '#');
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), needed, defaultChar,
                                  usedDefault),
              needed);
    return bytes;
}

// One conversion as bytes and as text. A string built from a plain literal stops at its first
// zero, so a row that holds a zero byte or unit must give its length, as the CP_SYMBOL row with 3
// does.
struct Case {
    UINT codePage;
    std::string bytes;
    std::u16string text;
};

// Both directions hold for these.
const Case kExactCases[] = {
    {CP_ACP, "A\x80z", u"A\u20ACz"},
    {CP_THREAD_ACP, "\x8A\x9F\xE9\xFF", u"\u0160\u0178\u00E9\u00FF"},
    {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
    {1252, "\x82\x85\x99\xA0", u"\u201A\u2026\u2122\u00A0"},
    {CP_OEMCP, "\x80\x9E\xB0\xE1\xFF", u"\u00C7\u20A7\u2591\u00DF\u00A0"},
    {437, "\x01\x7F\xC9\xEC", u"\u0001\u007F\u2554\u221E"},
    {CP_MACCP, "\x80\xA5\xDB\xF0\xFF", u"\u00C4\u2022\u00A4\uF8FF\u02C7"},
    {10000, "\xA8\xC9\xDE", u"\u00AE\u2026\uFB01"},
    {CP_SYMBOL, std::string("\x00\x41\xFF", 3), std::u16string(u"\uF000\uF041\uF0FF", 3)},
    {CP_UTF8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"A\u00E9\u20AC\U0001F600"},
    {CP_UTF8, "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},
    {CP_UTF7, "Hi Mom -+Jjo--!", u"Hi Mom -\u263A-!"},
    {CP_UTF7, "A+ImIDkQ.", u"A\u2262\u0391."},
    {CP_UTF7, "+ZeVnLIqe-", u"\u65E5\u672C\u8A9E"},
    {CP_UTF7, "1 +- 1 = 2", u"1 + 1 = 2"},
    {CP_UTF7, "+AH4AXA-", u"~\\"},
    {CP_UTF7, "+2D3eAA-", u"\U0001F600"},
    {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
    {1250, "\x8A\xB9", u"\u0160\u0105"},
    {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
    {28591, "\xE9", u"\u00E9"},
};

// The bytes in this table must be the very form the encoder chooses, not just one the decoder
// accepts. For UTF-7, U+263A is 0010 0110 0011 1010; padded with two zero bits it splits into 9,
// 35 and 40, which are the base64 letters J, j and o. In "+Jjo--!" the first dash closes the
// base64 run and the second is text, while the full stop in "A+ImIDkQ." ends a run without a dash.
TEST(PlatformCodePages, KnownTextsConvertBothWays) {
    for (const Case &c : kExactCases) {
        SCOPED_TRACE(::testing::Message() << "code page " << c.codePage << " bytes " << c.bytes);
        EXPECT_EQ(ToWide(c.codePage, c.bytes), c.text);
        EXPECT_EQ(ToBytes(c.codePage, c.text), c.bytes);
    }
}

// A broken sequence gives one U+FFFD for its valid beginning, and decoding resumes at the byte
// that broke it. In DecodeSequence, E2 82 before a letter gives one replacement for two bytes. E0
// 80 gives two, because 80 is below the A0 that must follow E0 and then fails again as a lead
// byte.
TEST(PlatformCodePages, MalformedUtf8DecodesToOneReplacementPerMaximalSubpart) {
    for (const MalformedUtf8 &c : kMalformedUtf8) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.text);
        std::u16string converted(c.text.size(), u'#');
        // Calls the underlying converter with exactly enough room, so its returned count and its
        // output are checked apart from the code page function.
        EXPECT_EQ(ConvertUtf8ToUtf16(c.bytes.data(), c.bytes.size(), converted.data(),
                                     converted.size()),
                  c.text.size());
        EXPECT_EQ(converted, c.text);
    }
}

// Decoding only: input that no encoder produces.
TEST(PlatformCodePages, InvalidInputDecodesToReplacements) {
    // These rows cannot join the two-way table because encoding the text gives other bytes: "+Jjo"
    // lacks the closing dash that the encoder writes at the end of a text. The last row ends in a
    // double-byte lead with no second byte, which still yields one replacement.
    const Case cases[] = {
        {CP_UTF7, "+Jjo", u"\u263A"},
        {CP_UTF7, "+Jjo-x", u"\u263Ax"},
        {CP_UTF7, "a\xE9", u"a\uFFFD"},
        {1253, "\xAA", u"\uFFFD"},
        {932, "a\x93", u"a\uFFFD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "code page " << c.codePage << " bytes " << c.bytes);
        EXPECT_EQ(ToWide(c.codePage, c.bytes), c.text);
    }
}

// UTF-7 base64 too short for one unit yields no characters at all.
TEST(PlatformCodePages, InputWithoutCharactersIsNoTranslation) {
    // One base64 letter carries 6 of the 16 bits a unit needs, so nothing comes out, with or
    // without the closing dash. The zero result must come with an error code, both when filling a
    // buffer and when only asking for the size.
    char16_t wide[4];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF7, 0, "+A", 2, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF7, 0, "+A-", 3, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(PlatformCodePages, UnpairedSurrogatesEncodeAsReplacementInUtf8) {
    EXPECT_EQ(ToBytes(CP_UTF8,
                      u"\xD800"
                      u"A"),
              "\xEF\xBF\xBD"
              "A");
    EXPECT_EQ(ToBytes(CP_UTF8, u"A\xDC00"), "A\xEF\xBF\xBD");
    // A low surrogate before a high one is not a pair, so each unit is replaced on its own and the
    // result is six bytes.
    EXPECT_EQ(ToBytes(CP_UTF8, u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(PlatformCodePages, SingleBytePagesRoundTripEveryByte) {
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    for (const UINT codePage : {1252u, 437u, 10000u, 42u}) {
        SCOPED_TRACE(codePage);
        const std::u16string text = ToWide(codePage, all);
        ASSERT_EQ(text.size(), 256u);
        // 256 distinct units mean that no two bytes decode alike. Without that, the way back could
        // not recover the original byte.
        EXPECT_EQ(std::set<char16_t>(text.begin(), text.end()).size(), 256u);
        EXPECT_EQ(ToBytes(codePage, text), all);
    }
}

// The symbol page decodes byte 41 to U+F041, yet it also accepts the plain unit U+0041 for the
// same byte. This holds only when encoding, so it does not fit the two-way table.
TEST(PlatformCodePages, SymbolAlsoTakesLatinUnits) {
    EXPECT_EQ(ToBytes(CP_SYMBOL, u"A\u00FF"), "A\xFF");
}

TEST(PlatformCodePages, UtfSevenRoundTripsMixedText) {
    // The text puts the hard spots side by side: a literal plus, a tilde and a backslash that need
    // base64, a surrogate pair directly before another encoded unit, and a dash right after a
    // base64 run, which must not be swallowed as its closing mark.
    const std::u16string text =
        u"+plus+, tilde~ back\\slash - dash \u00E9t\u00E9 \U0001F600\u20AC-end 0\t\r\n";
    EXPECT_EQ(ToWide(CP_UTF7, ToBytes(CP_UTF7, text)), text);
}

TEST(PlatformCodePages, UnmappableUnitsBecomeTheDefaultCharacter) {
    // Replacement works per UTF-16 unit, not per character: U+1F600 is a surrogate pair and so
    // becomes two question marks. A null defaultChar selects the page's own default, which is a
    // question mark in these rows.
    struct EncodeCase {
        UINT codePage;
        std::u16string text;
        const char *defaultChar;
        std::string bytes;
        BOOL used;
    };
    const EncodeCase cases[] = {
        {1252, u"a\u0100b", nullptr, "a?b", TRUE},
        {1252, u"a\u0100b", "*", "a*b", TRUE},
        {1252, u"\u20AC", nullptr, "\x80", FALSE},
        {1252, u"\U0001F600", nullptr, "??", TRUE},
        {437, u"\u20AC", "#", "#", TRUE},
        {10000, u"\u20AC", nullptr, "?", TRUE},
        {CP_SYMBOL, u"\u0100", nullptr, "?", TRUE},
        {1251, u"\u00E9", nullptr, "?", TRUE},
        {1251, u"\u0416\u00E9", "!", "\xC6!", TRUE},
        {932, u"\u00E9", nullptr, "?", TRUE},
    };
    for (const EncodeCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << "code page " << c.codePage << " expect " << c.bytes);
        // 5 is neither TRUE nor FALSE, so the check also proves that the flag is written when no
        // unit was replaced, as in the euro row for 1252.
        BOOL used = 5;
        EXPECT_EQ(ToBytes(c.codePage, c.text, c.defaultChar, &used), c.bytes);
        EXPECT_EQ(used, c.used);
    }
}

TEST(PlatformCodePages, UnicodePagesTakeNoDefaultCharacter) {
    BOOL used = FALSE;
    char out[8];
    for (const UINT codePage : {CP_UTF7, CP_UTF8}) {
        SCOPED_TRACE(codePage);
        // Either argument alone is enough for a refusal, so the two calls pass one each. The flag
        // pointer is refused even though the text would need no replacement.
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, u"a", 1, out, 8, "?", nullptr), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, u"a", 1, out, 8, nullptr, &used), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(PlatformCodePages, MinusOneCountsIncludeTheTerminator) {
    char16_t wide[8];
    // With -1 the zero is converted and counted: C3 A9, t and the terminator give 3 units. The
    // explicit count of 3 bytes below leaves the terminator out and gives 2.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t", -1, wide, 8), 3);
    EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"\u00E9t\0", 3));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t", 3, wide, 8), 2);

    char bytes[8];
    // The terminator also ends the base64 run, so the result is the five bytes of "+Jjo-" and a
    // zero.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF7, 0, u"\u263A", -1, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF7, 0, u"\u263A", -1, bytes, 8, nullptr, nullptr), 6);
    EXPECT_EQ(std::string(bytes, 6), std::string("+Jjo-\0", 6));
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u20AC", -1, bytes, 8, nullptr, nullptr), 2);
    EXPECT_EQ(std::string(bytes, 2), std::string("\x80\0", 2));
}

TEST(PlatformCodePages, ResultMustFitTheRoom) {
    char16_t wide[4] = {u'#', u'#', u'#', u'#'};
    // Too little room gives 0, not the size needed. A caller has to ask for that with a separate
    // query.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcd", 4, wide, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcd", 4, wide, 4), 4);

    char bytes[4];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, bytes, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, bytes, 3, nullptr, nullptr), 3);
    // The terminator needs room as well: one byte for a, three for the euro sign and one for the
    // zero make 5, one more than the 4 offered.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a\u20AC", -1, bytes, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(PlatformCodePages, BadArgumentsAreRefused) {
    char16_t wide[8];
    char bytes[8];
    struct ArgumentCase {
        UINT codePage;
        DWORD flags;
        const char *source;
        int count;
        char16_t *target;
        int room;
        DWORD error;
    };
    // Each row spoils one argument of an otherwise valid call, so the error can be traced to that
    // argument. A null target is refused here because the room is 8; with a room of 0 it would be
    // a size query.
    const ArgumentCase cases[] = {
        {CP_UTF8, 0, nullptr, 1, wide, 8, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, "a", 0, wide, 8, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, "a", -2, wide, 8, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, "a", 1, wide, -1, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, "a", 1, nullptr, 8, ERROR_INVALID_PARAMETER},
        {12345, 0, "a", 1, wide, 8, ERROR_INVALID_PARAMETER},
        {1200, 0, "a", 1, wide, 8, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 8, "a", 1, wide, 8, ERROR_INVALID_FLAGS},
        {1252, 1, "a", 1, wide, 8, ERROR_INVALID_FLAGS},
    };
    for (const ArgumentCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.codePage << " flags " << c.flags << " count "
                                          << c.count << " room " << c.room);
        // Clearing the error first keeps a code left by the previous call from passing the check
        // below.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.source, c.count, c.target, c.room), 0);
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(0);
        // The same table drives the encoder, so source and target are swapped for counterparts of
        // the other character type while nulls stay null.
        const char16_t *source = c.source == nullptr ? nullptr : u"a";
        char *target = c.target == nullptr ? nullptr : bytes;
        EXPECT_EQ(WideCharToMultiByte(c.codePage, c.flags, source, c.count, target, c.room, nullptr,
                                      nullptr),
                  0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

}  // namespace
