// Searches above 2^32: a pattern across the boundary of two search blocks, forwards and in
// reverse, with its copy 2^32 bytes lower as a decoy, and every 64-bit search form finding its
// pattern past 5 GiB.
#include <cstring>
#include <functional>

#include <testkit/Variant.h>

#include "LargeFileTest.h"

namespace {

using LargeSearch = LargeFileTest;

constexpr std::int64_t kSearchBlock = 0x100000;  // the bytes a search reads at once

// The needle is 12 bytes long. Taking 6 from a boundary puts half of it in either block, taking 12
// makes it end just before the boundary, and taking nothing makes it start there.
TEST_P(LargeSearch, FindLong64AcrossABlockBoundaryAboveTwoTo32) {
    constexpr std::int32_t kNeedle[3] = {0x31323334, 0x41424344, 0x51525354};
    // The offset of 12 keeps the block boundaries away from whole multiples of the block size: the
    // first forward one is at 2^32 + 1 MiB + 12.
    constexpr std::int64_t kStart = k2To32 + 12;  // the start of a forward search
    constexpr std::int64_t kReverseStart = k2To32 + 3 * kSearchBlock + 5;
    // Forward blocks start at kStart; reverse blocks end at kReverseStart.
    constexpr std::int64_t kForwardBoundary = kStart + kSearchBlock;
    // The start of a reverse search is the last byte of its first block, hence the + 1: that block
    // runs from 2^32 + 2 MiB + 6 to 2^32 + 3 MiB + 5, and the boundary is its lowest byte.
    constexpr std::int64_t kReverseBoundary = kReverseStart - kSearchBlock + 1;
    const struct {
        const char *what;
        // Also the expected result in both directions, as a reverse search too reports the first
        // byte of its match.
        std::int64_t at;  // where the needle stands
        std::int64_t start;
        // Two blocks, so the window extends well past the boundary while the decoy stays outside
        // it.
        std::int64_t range;
        std::int32_t options;
    } searches[] = {
        {"forwards, across the boundary", kForwardBoundary - 6, kStart, 2 * kSearchBlock, 0},
        {"forwards, ending at the boundary", kForwardBoundary - 12, kStart, 2 * kSearchBlock, 0},
        {"forwards, starting at the boundary", kForwardBoundary, kStart, 2 * kSearchBlock, 0},
        {"in reverse, across the boundary", kReverseBoundary - 6, kReverseStart,
         2 * kSearchBlock, ZVX_FIND_REVERSE},
        {"in reverse, ending at the boundary", kReverseBoundary - 12, kReverseStart,
         2 * kSearchBlock, ZVX_FIND_REVERSE},
        {"in reverse, starting at the boundary", kReverseBoundary, kReverseStart,
         2 * kSearchBlock, ZVX_FIND_REVERSE},
    };
    // The needle goes into the file byte for byte as the longs lie in memory, which is what an
    // object bound without the big-endian mode looks for.
    Bytes needle(sizeof kNeedle);
    std::memcpy(needle.data(), kNeedle, sizeof kNeedle);
    for (const auto &s : searches) {
        SCOPED_TRACE(s.what);
        // A new file for every row, or the needles of earlier rows would still stand inside the
        // window.
        const auto big = MakeFile(k2To32 + 4 * kSearchBlock);
        ASSERT_TRUE(big);
        ASSERT_TRUE(big->Write(s.at, needle));
        // An offset cut to its low 32 bits lands on this copy, so such a search would return a
        // wrong offset rather than nothing.
        ASSERT_TRUE(big->Write(s.at - k2To32, needle)) << "the decoy";
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        // Chosen to differ from every start in the table: the search has to use the start it is
        // given and leave this position alone.
        ASSERT_EQ(file.SetPosition64(k2To32 + 100), 0);
        EXPECT_EQ(file.FindLong64(kNeedle, 3, s.start, s.range, s.options), s.at);
        EXPECT_TRUE(Clean(file));
        EXPECT_EQ(file.GetPosition64(), k2To32 + 100) << "a search does not move the position";

        // Forwards, one byte on is enough to miss the needle. In reverse a match must lie wholly
        // at or below the start, and at + 10 leaves out only the needle's last byte, at + 11.
        const std::int64_t past = s.options == 0 ? s.at + 1 : s.at + 10;
        // Forwards, -1 searches to the end of the file. In reverse, the range past - 2^32 ends the
        // window near 2^32, far above the decoy, which lies within the first few MiB.
        EXPECT_EQ(file.FindLong64(kNeedle, 3, past, s.options == 0 ? -1 : past - k2To32,
                                  s.options),
                  std::int64_t{ZVX_FAILURE_NOTFOUND})
            << "beyond the needle only the decoy is left, outside the window";
        // Finding nothing is reported by the return value and still has to leave the object
        // without a failure.
        EXPECT_TRUE(Clean(file));
    }
}

// Each 64-bit search form finds its pattern at 5 GiB + 100 from a start below it, and in reverse
// from a start above it.
TEST_P(LargeSearch, EverySearchFormFindsItsPatternPastFiveGiB) {
    // The decoy goes 2^32 lower, to 1 GiB + 100, far outside both search windows.
    constexpr std::int64_t kAt = 5 * kGiB + 100;
    // These arrays are static so that the lambdas in the table can name them without capturing
    // anything.
    static const unsigned char bytes[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    static const std::int16_t shorts[2] = {0x1234, 0x5678};
    static const std::int32_t longs[1] = {0x76543210};
    static const float floats[1] = {1.5f};
    static const double doubles[1] = {-2.25};
    // Copies the bytes of a value as memory holds them, without any conversion; size is in bytes,
    // not elements.
    const auto storedAs = [](const void *data, std::size_t size) {
        const auto *begin = static_cast<const std::uint8_t *>(data);
        return Bytes(begin, begin + size);
    };
    // Text is stored behind a four-byte length, lowest byte first. The expected result is the
    // offset of this prefix, not that of the first character.
    const Bytes prefixedText = {3, 0, 0, 0, 'a', 'b', 'c'};
    // The length counts 16-bit units, not bytes: 2 stands before the four bytes of "ab".
    const Bytes prefixedUnicodeText = {2, 0, 0, 0, 'a', 0, 'b', 0};
    using Find = std::function<std::int64_t(Tresk &, std::int64_t, std::int64_t, std::int32_t)>;
    const struct {
        const char *form;
        Bytes stored;
        Find find;
    } forms[] = {
        {"FindByte64", storedAs(bytes, 4),
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             return f.FindByte64(bytes, 4, s, r, o);
         }},
        {"FindShort64", storedAs(shorts, 4),
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             return f.FindShort64(shorts, 2, s, r, o);
         }},
        {"FindLong64", storedAs(longs, 4),
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             return f.FindLong64(longs, 1, s, r, o);
         }},
        {"FindFloat64", storedAs(floats, 4),
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             return f.FindFloat64(floats, 1, s, r, o);
         }},
        {"FindDouble64", storedAs(doubles, 8),
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             return f.FindDouble64(doubles, 1, s, r, o);
         }},
        {"FindBinary64", storedAs(bytes, 4),
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             // Two elements of two bytes each make up the same four stored bytes that FindByte64
             // looks for as four elements.
             return f.FindBinary64(bytes, 2, 2, s, r, o);
         }},
        {"FindTextA64", prefixedText,
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             return f.FindTextA64("abc", -1, s, r, o);
         }},
        {"FindTextA64 of UTF-16", prefixedText,
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             // The UTF-16 needle has to match text stored in 8 bits, so the form of the stored
             // text follows the method, not the argument.
             return f.FindTextA64(u"abc", -1, s, r, o);
         }},
        {"FindUnicodeText64", prefixedUnicodeText,
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             return f.FindUnicodeText64(u"ab", -1, s, r, o);
         }},
        {"FindUnicodeText64 of 8-bit", prefixedUnicodeText,
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             return f.FindUnicodeText64("ab", -1, s, r, o);
         }},
        {"FindVariant64", storedAs(longs, 4),
         [](Tresk &f, std::int64_t s, std::int64_t r, std::int32_t o) {
             // The stored bytes are the bare four of the long, so the search must match the value
             // without any mark of its type.
             const Variant value(LONG{longs[0]});
             return f.FindVariant64(&value, 1, s, r, o);
         }},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.form);
        const auto big = MakeFile(6 * kGiB);
        ASSERT_TRUE(big);
        ASSERT_TRUE(big->Write(kAt, form.stored));
        ASSERT_TRUE(big->Write(kAt - k2To32, form.stored)) << "the decoy";
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        // The window runs from 1000 bytes below the pattern to 1000 above it; the reverse search
        // below covers about the same bytes from the other side.
        EXPECT_EQ(form.find(file, kAt - 1000, 2000, 0), kAt);
        EXPECT_EQ(form.find(file, kAt + 1000, 2000, ZVX_FIND_REVERSE), kAt);
        EXPECT_TRUE(Clean(file));
    }
}

// Starts and ranges at the ends of the 64-bit range: a range is cut to the file, a start beyond
// the end finds nothing, and no sum overflows.
TEST_P(LargeSearch, ExtremeStartsAndRangesStayInTheFile) {
    // The needle stands 60 bytes before the end, so a range that is cut correctly still takes it
    // in.
    constexpr std::int64_t kEnd = 5 * kGiB + 100;
    constexpr std::int64_t kAt = 5 * kGiB + 40;
    constexpr std::int32_t kNeedle = 0x2468ACE0;
    constexpr std::int64_t kNotFound = ZVX_FAILURE_NOTFOUND;
    // A start of kAt - 10 plus INT64_MAX overflows, and INT64_MIN cannot be negated. In the last
    // row start minus range is 0, so the window would span the needle if the start were pulled
    // back to the end; nothing may be found.
    const struct {
        const char *what;
        std::int64_t start;
        std::int64_t range;
        std::int32_t options;
        std::int64_t result;
    } searches[] = {
        {"forwards, the largest range", kAt - 10, INT64_MAX, 0, kAt},
        {"forwards, the most negative range", kAt - 10, INT64_MIN, 0, kAt},
        {"forwards from the largest offset", INT64_MAX, -1, 0, kNotFound},
        {"in reverse, the largest range", kEnd - 1, INT64_MAX, ZVX_FIND_REVERSE, kAt},
        {"in reverse, the most negative range", kEnd - 1, INT64_MIN, ZVX_FIND_REVERSE, kAt},
        {"in reverse from the largest offset", INT64_MAX, INT64_MAX, ZVX_FIND_REVERSE, kNotFound},
    };
    // One file and one object serve all the rows, because a search changes neither the bytes nor
    // the position.
    const auto big = MakeFile(kEnd);
    ASSERT_TRUE(big);
    ASSERT_TRUE(big->Write(kAt, BytesOf(kNeedle)));
    Tresk file;
    ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
    for (const auto &s : searches) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(file.FindLong64(&kNeedle, 1, s.start, s.range, s.options), s.result);
        EXPECT_TRUE(Clean(file));
    }
}

INSTANTIATE_ON_BOTH_BACKINGS(LargeSearch);

}  // namespace
