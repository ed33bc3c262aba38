// The search against the reference scan on random files and needles (fixed seeds): every public
// search operation, both directions and byte orders, with and without case, prefixed and bare
// texts, random starting positions and ranges, and files a little over a block with matches and
// near misses placed across the block boundaries of both directions.
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceSearch.h"
#include "SearchNeedle.h"
#include "SearchTest.h"

namespace {

constexpr std::uint8_t kFiller = 0xEE;  // never part of a needle

Bytes RandomFill(std::mt19937 &random, std::size_t size) {
    Bytes bytes(size);
    for (std::uint8_t &byte : bytes)
        byte = kAlphabet[static_cast<std::size_t>(Between(random, 0, int(kAlphabet.size()) - 1))];
    return bytes;
}

// Copies the bytes in at `offset`, as far as they fit.
void Place(Bytes &file, std::int64_t offset, const Bytes &bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::int64_t at = offset + static_cast<std::int64_t>(i);
        if (at >= 0 && at < static_cast<std::int64_t>(file.size())) {
            file[static_cast<std::size_t>(at)] = bytes[i];
        }
    }
}

// A matching copy of the pattern with letters in random case.
Bytes Occurrence(std::mt19937 &random, const reference::Pattern &pattern) {
    return reference::Render(pattern, [&](std::size_t) { return Between(random, 0, 1) == 1; });
}

// A copy that may differ in one byte: in case only where case does not count, or for good.
Bytes NearMiss(std::mt19937 &random, const reference::Pattern &pattern) {
    Bytes bytes = Occurrence(random, pattern);
    if (!bytes.empty()) {
        bytes[static_cast<std::size_t>(Between(random, 0, int(bytes.size()) - 1))] ^= 0x20;
    }
    return bytes;
}

struct Case {
    Bytes file;
    Needle needle;
    bool bigEndian = false;
    reference::Query query;
};

class EngineSearchDifferential : public EngineTest {
protected:
    // Runs the case through the engine and the reference; a difference is noted, not asserted,
    // so that one run lists the first few.
    void Compare(const Case &c) {
        // A new file each time: rewriting one that holds data waits for the disk.
        const std::string path = PathOf("haystack-" + std::to_string(m_cases) + ".bin");
        ASSERT_TRUE(WriteWholeFile(path, c.file));
        Tresk file;
        const std::int32_t mode =
            ZVX_MODE_READ | ZVX_MODE_CLOSE | (c.bigEndian ? ZVX_MODE_BIGEND : 0);
        InitializeAndOpen(file, path, mode, 512);
        if (c.query.startingPosition < 0) {
            ASSERT_EQ(file.SetPosition(c.query.currentPosition), 0);
        }
        const std::int32_t positionBefore = file.GetPosition();
        std::int32_t result;
        {
            ReadLimit limit;
            result = SearchFor(file, c.needle, c.query);
        }
        const std::optional<reference::Pattern> pattern = PatternOf(c.needle, c.bigEndian);
        const std::int32_t expected =
            pattern ? reference::Find(c.file, *pattern, c.query) : reference::kNotFound;
        ++m_cases;
        const bool clean = Clean(file);
        const bool endless =
            result == ZVX_FAILURE_READ && file.GetError() == static_cast<std::int32_t>(ERROR_BUSY);
        const bool samePosition = file.GetPosition() == positionBefore;
        ASSERT_EQ(file.Close(), 0);
        std::remove(path.c_str());
        if (result == expected && clean && samePosition) return;
        ++m_differences;
        if (m_differences > 10) return;
        std::ostringstream note;
        note << Describe(c.needle) << (c.bigEndian ? ", big-endian" : "") << "; file of "
             << c.file.size() << " bytes, start " << c.query.startingPosition << " (position "
             << c.query.currentPosition << "), range " << c.query.range
             << (c.query.reverse ? ", reverse" : "") << ": engine " << result << ", reference "
             << expected << (samePosition ? "" : "; the position moved");
        if (endless)
            note << " (the scan was still reading after " << ReadLimit::kReads << " blocks)";
        ADD_FAILURE() << note.str();
    }

    void ExpectNoDifference() { EXPECT_EQ(m_differences, 0) << "of " << m_cases << " cases"; }

    int m_cases = 0;
    int m_differences = 0;
};

reference::Query RandomQuery(std::mt19937 &random, std::int32_t size) {
    reference::Query query;
    query.reverse = Between(random, 0, 1) == 1;
    switch (Between(random, 0, 3)) {
        case 0:
            query.startingPosition = 0;
            break;
        case 1:
            query.startingPosition = -1;
            query.currentPosition = Between(random, 0, size);
            break;
        default:
            query.startingPosition = Between(random, 0, size + 2);
            break;
    }
    query.range = Between(random, 0, 2) == 0 ? -1 : Between(random, 1, size + 3);
    return query;
}

TEST_F(EngineSearchDifferential, SmallFilesAgreeWithTheReferenceScan) {
    std::mt19937 random(20240611);
    for (int i = 0; i < 3000; ++i) {
        Case c;
        c.needle = RandomNeedle(random);
        c.bigEndian = Between(random, 0, 1) == 1;
        c.file = RandomFill(
            random, static_cast<std::size_t>(Between(random, 0, 5) == 0 ? Between(random, 0, 6)
                                                                        : Between(random, 8, 200)));
        if (const auto pattern = PatternOf(c.needle, c.bigEndian)) {
            for (int planted = Between(random, 0, 3); planted > 0; --planted) {
                const Bytes bytes = Between(random, 0, 3) == 0 ? NearMiss(random, *pattern)
                                                               : Occurrence(random, *pattern);
                Place(c.file, Between(random, 0, int(c.file.size())), bytes);
            }
        }
        c.query = RandomQuery(random, static_cast<std::int32_t>(c.file.size()));
        Compare(c);
    }
    ExpectNoDifference();
}

// Files a little over a block: filler that matches nothing, random bytes around the boundary
// between the first two blocks of the search, and across it an occurrence, a near miss, or a
// first byte just before the second block (forward) or a last byte just inside the first block
// (reverse) whose partial match fails, with the real match one byte further on.
TEST_F(EngineSearchDifferential, BlockBoundariesAgreeWithTheReferenceScan) {
    std::mt19937 random(7031);
    for (int i = 0; i < 32; ++i) {
        Case c;
        c.needle = RandomNeedle(random);
        c.bigEndian = Between(random, 0, 1) == 1;
        const std::int32_t size = kBlock + Between(random, 1, 3000);
        c.file.assign(static_cast<std::size_t>(size), kFiller);
        c.query.reverse = i % 2 == 1;
        c.query.range = Between(random, 0, 3) == 0 ? Between(random, kBlock + 1, size) : -1;
        std::int64_t boundary;  // two blocks of the scan meet between boundary - 1 and boundary
        if (!c.query.reverse) {
            c.query.startingPosition =
                Between(random, 0, 1) == 0 ? 0 : Between(random, 1, size - kBlock - 1);
            boundary = std::int64_t{c.query.startingPosition} + kBlock;
        } else {
            c.query.startingPosition =
                Between(random, 0, 1) == 0 ? 0 : Between(random, kBlock, size - 1);
            const std::int64_t start =
                c.query.startingPosition == 0 ? size - 1 : c.query.startingPosition;
            boundary = start - kBlock + 1;
        }
        Place(c.file, boundary - 40, RandomFill(random, 80));
        if (const auto pattern = PatternOf(c.needle, c.bigEndian)) {
            const Bytes occurrence = Occurrence(random, *pattern);
            const auto length = static_cast<std::int64_t>(occurrence.size());
            const std::int64_t across = boundary - Between(random, 1, std::max(1, int(length) - 1));
            switch (Between(random, 0, 2)) {
                case 0:
                    Place(c.file, across, occurrence);
                    break;
                case 1:
                    Place(c.file, across, NearMiss(random, *pattern));
                    break;
                default:  // a failing partial match next to the real one
                    if (c.query.reverse) {
                        Place(c.file, boundary - length, occurrence);
                        Place(c.file, boundary, {occurrence.back()});
                    } else {
                        Place(c.file, boundary, occurrence);
                        Place(c.file, boundary - 1, {occurrence.front()});
                    }
                    break;
            }
        }
        Compare(c);
    }
    ExpectNoDifference();
}

// Needle lengths around the 16 bytes of a vector and well beyond; texts add their count, UTF-16
// units count twice.
const std::vector<int> kLongLengths = {1, 2, 15, 16, 17, 40, 100};

int LongLength(std::mt19937 &random) {
    return kLongLengths[static_cast<std::size_t>(Between(random, 0, int(kLongLengths.size()) - 1))];
}

// Files of up to a few hundred bytes, so that a block holds whole matches at its first and last
// starts and between them starts enough for the wide compare of the finder.
TEST_F(EngineSearchDifferential, LongNeedlesAgreeWithTheReferenceScan) {
    std::mt19937 random(5519);
    for (int i = 0; i < 1500; ++i) {
        Case c;
        c.needle = LongNeedle(random, LongLength(random));
        c.bigEndian = Between(random, 0, 1) == 1;
        c.file = RandomFill(random, static_cast<std::size_t>(Between(random, 1, 400)));
        const reference::Pattern pattern = *PatternOf(c.needle, c.bigEndian);  // never empty
        for (int planted = Between(random, 0, 3); planted > 0; --planted) {
            const Bytes bytes = Between(random, 0, 2) == 0 ? NearMiss(random, pattern)
                                                           : Occurrence(random, pattern);
            const int size = int(c.file.size());
            switch (Between(random, 0, 2)) {  // flush with either end, or anywhere
                case 0:
                    Place(c.file, 0, bytes);
                    break;
                case 1:
                    Place(c.file, size - int(bytes.size()), bytes);
                    break;
                default:
                    Place(c.file, Between(random, 0, size), bytes);
                    break;
            }
        }
        c.query = RandomQuery(random, static_cast<std::int32_t>(c.file.size()));
        Compare(c);
    }
    ExpectNoDifference();
}

// Where an occurrence or a near miss goes, with [low, high] the first block of the scan: at the
// start the scan tries first, at the last start whose match lies wholly in the block, across into
// the next block, or wholly in the next block.
enum class Edge { FirstTried, LastWhole, Across, Beyond };

std::int64_t EdgeOffset(Edge edge, bool reverse, std::int64_t low, std::int64_t high,
                        std::int64_t length) {
    switch (edge) {
        case Edge::FirstTried:
            return reverse ? high - length + 1 : low;
        case Edge::LastWhole:
            return reverse ? low : high - length + 1;
        case Edge::Across:
            return reverse ? low - 1 : high - length + 2;
        case Edge::Beyond:
            return reverse ? low - length : high + 1;
    }
    return 0;
}

// Files a little over a block with long needles placed at the edges of its first block, each
// edge with an occurrence and a near miss, in both directions; the window's far end sometimes
// cuts the match short.
TEST_F(EngineSearchDifferential, BlockEdgesAgreeWithTheReferenceScan) {
    std::mt19937 random(9011);
    const Edge edges[] = {Edge::FirstTried, Edge::LastWhole, Edge::Across, Edge::Beyond};
    for (int i = 0; i < 48; ++i) {
        Case c;
        c.needle =
            LongNeedle(random, kLongLengths[static_cast<std::size_t>(i) % kLongLengths.size()]);
        c.bigEndian = Between(random, 0, 1) == 1;
        c.query.reverse = i % 2 == 1;
        const reference::Pattern pattern = *PatternOf(c.needle, c.bigEndian);
        const Bytes bytes =
            (i / 8) % 2 == 0 ? Occurrence(random, pattern) : NearMiss(random, pattern);
        const auto length = static_cast<std::int64_t>(bytes.size());
        const std::int32_t size = kBlock + 300 + Between(random, 0, 300);
        c.file.assign(static_cast<std::size_t>(size), kFiller);
        const std::int32_t shift = Between(random, 0, 1) * Between(random, 1, 200);
        c.query.startingPosition = c.query.reverse ? size - 1 - shift : shift;
        const std::int64_t low = c.query.reverse ? size - shift - kBlock : shift;
        const std::int64_t high = low + kBlock - 1;
        const std::int64_t at = EdgeOffset(edges[(i / 2) % 4], c.query.reverse, low, high, length);
        Place(c.file, at, bytes);
        const std::int64_t reach = c.query.reverse ? size - shift - at : at + length - shift;
        const int cut = Between(random, 0, 2);  // none, to the match's far end, one byte short
        if (cut > 0 && reach > cut - 1)
            c.query.range = static_cast<std::int32_t>(reach - (cut - 1));
        Compare(c);
    }
    ExpectNoDifference();
}

}  // namespace
