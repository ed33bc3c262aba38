// Failures of a search: its own seeks and reads, the steps it shares with other operations, and
// memory it cannot have. The position stays where it was.
#include <functional>
#include <string>

#include <testkit/Variant.h>
#include "SearchTest.h"
#include "support/AllocationSweep.h"
#include "support/RandomBytes.h"

namespace {

using EngineSearchFailure = SearchTest;

// The pattern is absent, so that the search reads every block of the file.
TEST_F(EngineSearchFailure, SeeksAndReadsOfTheBlocks) {
    const unsigned char absent[] = {0xFE, 0xFF};
    const struct {
        const char *name;
        std::int32_t size;
        Service service;
        // The call that fails, counted from 1 once the plan is in force; a row for the second
        // block lets the first call through.
        DWORD nth;
        std::int32_t options;
        std::int32_t failure;
    } cases[] = {
        {"the first read", 100, Service::ReadFile, 1, 0, ZVX_FAILURE_READ},
        {"the first seek", 100, Service::SetFilePointer, 1, 0, ZVX_FAILURE_SETPOS},
        {"the first read in reverse", 100, Service::ReadFile, 1, ZVX_FIND_REVERSE,
         ZVX_FAILURE_READ},
        {"the second block's read", kBlock + 100, Service::ReadFile, 2, 0, ZVX_FAILURE_READ},
        {"the second block's seek", kBlock + 100, Service::SetFilePointer, 2, 0,
         ZVX_FAILURE_SETPOS},
        {"the second block's read in reverse", kBlock + 100, Service::ReadFile, 2, ZVX_FIND_REVERSE,
         ZVX_FAILURE_READ},
        {"the second block's seek in reverse", kBlock + 100, Service::SetFilePointer, 2,
         ZVX_FIND_REVERSE, ZVX_FAILURE_SETPOS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(PatternBytes(static_cast<std::size_t>(c.size)));
        // A position other than 0, so that a search which rewinds the file or stops at a block's
        // edge shows in the last check.
        ASSERT_EQ(m_file.SetPosition(7), 0);
        // Declared after the file is opened and positioned, because the calls those steps make
        // must not count towards nth.
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(c.service, c.nth, ERROR_IO_DEVICE));
        EXPECT_TRUE(FailedWith(m_file, m_file.FindByte(absent, 2, 0, -1, c.options), c.failure,
                               ERROR_IO_DEVICE));
        // With nth 2 a count of 3 would mean that the search retried or went on to another block
        // after the failure.
        EXPECT_EQ(faultplan::Calls(c.service), c.nth) << "the failure ends the search";
        EXPECT_EQ(m_file.GetPosition(), 7);
    }
}

TEST_F(EngineSearchFailure, FailuresOfTheSizeAndTheWriteBackAreReturnedUnchanged) {
    const unsigned char bytes[] = {1, 2};
    OpenWith(PatternBytes(100));
    {
        faultplan::Scope plan;
        // The size is asked for before a search can bound its window, so this failure comes back
        // with its own code and system error.
        ASSERT_TRUE(faultplan::FailCall(Service::GetFileSize, 1, ERROR_ACCESS_DENIED));
        EXPECT_TRUE(FailedWith(m_file, m_file.FindByte(bytes, 2, 0, -1, 0), ZVX_FAILURE_GETSIZE,
                               ERROR_ACCESS_DENIED));
    }
    // The two bytes wait in the window and the position moves to 52. The next search has to write
    // them out before it reads the file.
    ASSERT_EQ(m_file.PutByte(bytes, 2, 50), 2);
    {
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
        EXPECT_TRUE(FailedWith(m_file, m_file.FindByte(bytes, 2, 0, -1, 0), ZVX_FAILURE_WRITE,
                               ERROR_DISK_FULL));
        EXPECT_EQ(faultplan::Calls(Service::ReadFile), 0u) << "nothing is searched";
    }
    // PutByte ended at 50 + 2 = 52, and the failed search has not moved that.
    EXPECT_EQ(m_file.GetPosition(), 52);
    // The plan has ended, so the write-back now succeeds. Finding 50 shows that the failed write
    // did not drop the pending bytes.
    EXPECT_EQ(m_file.FindByte(bytes, 2, 0, -1, 0), 50) << "the bytes are still in the window";
}

// Whichever allocation of a search fails, the search fails with -1 / 14; on a small file the
// block is smaller than 64 KiB and so is not halved.
TEST_F(EngineSearchFailure, EveryAllocationThatFailsIsAFailure) {
    const Variant text = Variant(u"ab");
    // In big-endian order this is stored as 0x41 0x42, the letters A and B at offset 5 of the file
    // below.
    const std::int16_t ab = 0x4142;
    const struct {
        const char *name;
        std::int32_t mode;
        std::function<std::int32_t(Tresk &)> search;
        std::int32_t found;
    } cases[] = {
        {"bytes", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) {
             return f.FindByte(reinterpret_cast<const unsigned char *>("AB"), 2, 0, -1, 0);
         },
         5},
        {"big-endian numbers", ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND,
         [&](Tresk &f) { return f.FindShort(&ab, 1, 0, -1, 0); }, 5},
        {"a text", ZVX_MODE_RDWR_CLOSE, [](Tresk &f) { return f.FindTextA("abc", -1, 0, -1, 0); },
         1},
        {"a converted text", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.FindTextA(u"abc", -1, 0, -1, 0); }, 1},
        {"a converted UTF-16 text", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &f) { return f.FindUnicodeText("ab", -1, 0, -1, ZVX_FIND_TEXT_STRING); }, 13},
        {"a VARIANT string", ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND,
         [&](Tresk &f) { return f.FindVariant(&text, -1, 0, -1, 0); }, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One file of 17 bytes serves all rows: a prefixed 8-bit ABC at 1, a big-endian prefixed
        // UTF-16 ab at 8, and the same letters as little-endian units from 13.
        OpenWith({'x', 3, 0, 0, 0, 'A', 'B', 'C', 0, 0, 0, 2, 0, 'a', 0, 'b', 0}, c.mode);
        // The search must succeed with memory at hand first, or the failures below would prove
        // nothing.
        ASSERT_EQ(c.search(m_file), c.found);
        allochook::FailEachAllocation(
            [] {}, [&] { return c.search(m_file); },
            [&](const allochook::FailingRun &run) {
                // A granted run had no allocation refused, so it must find the match again;
                // returning false ends the sweep.
                if (run.Granted()) {
                    EXPECT_EQ(run.result, c.found) << "all allocations tried";
                    return false;
                }
                EXPECT_TRUE(
                    FailedWith(m_file, run.result, ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY));
                return true;
            });
        EXPECT_EQ(m_file.GetPosition(), 0);
    }
}

// The block of a file over 1 MiB takes two reads; at half the size, three.
TEST_F(EngineSearchFailure, ABlockThatCannotBeHadIsHalved) {
    const Bytes file = RandomBytes(kBlock + 16, 31);
    OpenWith(file);
    // The last four bytes of the file, beyond the first block, so that a search for them has to
    // read to the end.
    const unsigned char *last = file.data() + kBlock + 12;
    {
        // A plan without a failing call just counts the reads.
        faultplan::Scope plan;
        EXPECT_EQ(m_file.FindByte(last, 4, 0, -1, 0), kBlock + 12);
        EXPECT_EQ(faultplan::Calls(Service::ReadFile), 2u);
    }
    faultplan::Scope plan;
    allochook::Scope failing(1);
    // Two half blocks hold kBlock bytes, and the match ends at kBlock + 16, so a third read is
    // needed to reach it.
    EXPECT_EQ(m_file.FindByte(last, 4, 0, -1, 0), kBlock + 12);
    EXPECT_EQ(faultplan::Calls(Service::ReadFile), 3u);
    EXPECT_TRUE(Clean(m_file));
}

}  // namespace
