// Searches over more than one block: matches across the boundary between the first two blocks of
// either direction, partial matches that fail across it, and the longest patterns a block allows.
#include <functional>
#include <string>

#include "support/RandomBytes.h"
#include "SearchTest.h"

namespace {

constexpr std::uint8_t kFiller = 0xEE;
constexpr std::int32_t kSize = kBlock + 64;

Bytes Filler(std::int32_t size) {
    return Bytes(static_cast<std::size_t>(size), kFiller);
}

void Place(Bytes &file, std::int64_t offset, const Bytes &bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + offset);
}

using EngineSearchBlocks = SearchTest;

// The first block forwards is [0, kBlock); in reverse from the last byte it is
// [kSize - kBlock, kSize). An occurrence starts `before` bytes ahead of the other block, so that
// some UTF-16 units are split between the two blocks.
TEST_F(EngineSearchBlocks, MatchesAcrossTheBoundaryBetweenTheFirstTwoBlocks) {
    const Bytes bytes = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    const Bytes unicode = {'A', 0, 'b', 0, 'C', 0};  // u"abc" in either case
    const struct {
        const char *name;
        const Bytes &occurrence;
        std::function<std::int32_t(Tresk &, std::int32_t)> search;
    } patterns[] = {
        {"bytes", bytes,
         [&](Tresk &f, std::int32_t options) {
             return f.FindByte(bytes.data(), 6, 0, -1, options);
         }},
        {"a bare UTF-16 text", unicode,
         [](Tresk &f, std::int32_t options) {
             return f.FindUnicodeText(u"abc", -1, 0, -1, options | ZVX_FIND_TEXT_STRING);
         }},
    };
    for (const auto &pattern : patterns) {
        for (const bool reverse : {false, true}) {
            for (std::int64_t before = 1; before < 6; ++before) {
                SCOPED_TRACE(::testing::Message()
                             << pattern.name << (reverse ? ", reverse, " : ", ") << before
                             << " bytes before the boundary");
                const std::int64_t boundary = reverse ? kSize - kBlock : kBlock;
                Bytes file = Filler(kSize);
                Place(file, boundary - before, pattern.occurrence);
                OpenWith(file);
                ReadLimit limit;
                EXPECT_EQ(pattern.search(m_file, reverse ? ZVX_FIND_REVERSE : 0),
                          boundary - before);
                EXPECT_TRUE(Clean(m_file));
            }
        }
    }
}

// A partial match that fails in the second block restarts one byte past its start: in the block
// just read, or, when that byte lies in the block before, with that block read again.
TEST_F(EngineSearchBlocks, APartialMatchThatFailsAcrossTheBoundaryRestartsOneByteOn) {
    const struct {
        const char *name;
        std::int64_t at;  // where the bytes go
        Bytes bytes;
        Bytes pattern;
        bool reverse;
        std::int32_t found;
    } cases[] = {
        {"forward, restart in the second block",
         kBlock - 1,
         {'a', 'a', 'b', 'c'},
         {'a', 'b', 'c'},
         false,
         kBlock},
        {"forward, restart in the first block",
         kBlock - 2,
         {'a', 'a', 'a', 'b'},
         {'a', 'a', 'b'},
         false,
         kBlock - 1},
        {"reverse, restart in the second block",
         kSize - kBlock - 3,
         {'a', 'b', 'c', 'c'},
         {'a', 'b', 'c'},
         true,
         kSize - kBlock - 3},
        {"reverse, restart in the first block",
         kSize - kBlock - 2,
         {'b', 'a', 'a', 'a'},
         {'b', 'a', 'a'},
         true,
         kSize - kBlock - 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = Filler(kSize);
        Place(file, c.at, c.bytes);
        OpenWith(file);
        ReadLimit limit;
        const auto length = static_cast<std::int32_t>(c.pattern.size());
        const std::int32_t options = c.reverse ? ZVX_FIND_REVERSE : 0;
        EXPECT_EQ(m_file.FindByte(c.pattern.data(), length, 0, -1, options), c.found);
        const std::string text(c.pattern.begin(), c.pattern.end());
        EXPECT_EQ(m_file.FindTextA(text.c_str(), -1, 0, -1, options | ZVX_FIND_TEXT_STRING),
                  c.found);
    }
}

// The block is the window, at most 1 MiB. Forwards a pattern longer than the block is never
// found; in reverse the first block may hold all but the pattern's first byte.
TEST_F(EngineSearchBlocks, TheLongestPatternsABlockAllows) {
    const Bytes file = RandomBytes(kBlock + 16, 4711);
    OpenWith(file);
    const struct {
        std::int32_t length;
        std::int32_t forward;
        std::int32_t reverse;
    } cases[] = {
        {kBlock, 8, 8},
        {kBlock + 1, kNotFound, 8},
        {kBlock + 2, kNotFound, kNotFound},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        ReadLimit limit;
        EXPECT_EQ(m_file.FindByte(file.data() + 8, c.length, 0, -1, 0), c.forward);
        EXPECT_EQ(m_file.FindByte(file.data() + 8, c.length, 0, -1, ZVX_FIND_REVERSE), c.reverse);
        EXPECT_TRUE(Clean(m_file));
    }
}

TEST_F(EngineSearchBlocks, AWindowEndsInsideTheSecondBlock) {
    Bytes file = Filler(kSize);
    const Bytes bytes = {1, 2, 3, 4};
    Place(file, kBlock + 10, bytes);
    OpenWith(file);
    EXPECT_EQ(m_file.FindByte(bytes.data(), 4, 0, kBlock + 14, 0), kBlock + 10);
    EXPECT_EQ(m_file.FindByte(bytes.data(), 4, 0, kBlock + 13, 0), kNotFound);
    EXPECT_EQ(m_file.FindByte(bytes.data(), 4, kSize - 1, kSize - kBlock - 10, ZVX_FIND_REVERSE),
              kBlock + 10);
    EXPECT_EQ(m_file.FindByte(bytes.data(), 4, kSize - 1, kSize - kBlock - 11, ZVX_FIND_REVERSE),
              kNotFound);
    EXPECT_EQ(m_file.FindByte(bytes.data(), 4, kBlock + 12, -1, ZVX_FIND_REVERSE), kNotFound)
        << "the match must end at or below the start";
}

}  // namespace
