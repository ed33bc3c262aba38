// Memory runs out under IData and under the text reader's collector: -1 with error 14, the
// array as it was, and nothing left allocated by the failed read.
#include <string>

#include <tresk/IData.h>

#include "EngineTest.h"
#include "support/AllocationSweep.h"

namespace {

using EngineTypedGrowthAllocation = EngineTest;

// Covers the failure on an array that has no storage yet, then shows that the same object still
// works.
TEST_F(EngineTypedGrowthAllocation, AFirstGranuleThatCannotBeHadLeavesTheArrayEmpty) {
    IData<char> chars;
    // Declared outside the scope so that the checks run after the hook's scope has ended, and the
    // injected failure meets the call under test alone.
    std::int32_t result;
    {
        allochook::Scope failing(1);
        result = chars.Add('a');
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(chars.m_lastError, 14);
    EXPECT_EQ(chars.m_items, nullptr);
    EXPECT_EQ(chars.m_count, 0);
    EXPECT_EQ(chars.m_blocks, 0);
    // The retry succeeds on the same object and returns the new count; the error of the failed
    // call is cleared.
    EXPECT_EQ(chars.Add('a'), 1);
    EXPECT_EQ(chars.m_lastError, 0);
}

TEST_F(EngineTypedGrowthAllocation, AGranuleThatCannotBeAddedLeavesTheArrayAsItWas) {
    IData<unsigned short> units;
    // 256 elements fill the first granule exactly, so the next Add has to grow the array.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(units.Add(static_cast<unsigned short>(i)), i + 1);
    }
    const unsigned short *storage = units.m_items;
    std::int32_t added;
    std::int32_t reserved;
    {
        // One refusal is enough here: twice the one granule held is two, which is also what is
        // needed, so there is no smaller room to fall back to.
        allochook::Scope failing(1);
        added = units.Add(256);
        // The first failure is used up by Add, so the hook is set again for Reserve, which needs 4
        // granules for 1000 elements.
        allochook::FailAllocation(1);
        reserved = units.Reserve(1000);
    }
    EXPECT_EQ(added, -1);
    EXPECT_EQ(reserved, -1);
    EXPECT_EQ(units.m_lastError, 14);
    // The same address shows that the old storage was kept, not replaced by a copy.
    EXPECT_EQ(units.m_items, storage);
    EXPECT_EQ(units.m_count, 256);
    EXPECT_EQ(units.m_blocks, 1);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(units.m_items[i], i);
    }
    // The refused element can be added afterwards and becomes number 257, which opens the second
    // granule.
    EXPECT_EQ(units.Add(256), 257);
    EXPECT_EQ(units.m_blocks, 2);
}

// Shrinking drops the elements first, then gives storage back; storage that cannot be given back
// stays.
TEST_F(EngineTypedGrowthAllocation, StorageThatCannotShrinkStays) {
    IData<unsigned short> units;
    // 300 elements take two granules, while the 10 left by Truncate need one, so Truncate tries to
    // move to smaller storage.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(units.Add(static_cast<unsigned short>(i)), i + 1);
    }
    std::int32_t result;
    {
        allochook::Scope failing(1);
        result = units.Truncate(10);
    }
    // The result is -1 although the count has already dropped to 10: the failure concerns the
    // storage, and the elements are not restored.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(units.m_lastError, 14);
    EXPECT_EQ(units.m_blocks, 2);
    EXPECT_EQ(units.m_count, 10);
    EXPECT_EQ(units.m_items[9], 9);
}

// Growth takes room for twice the granules held, so that a long run of additions makes few
// copies; where that room cannot be had, the granules needed do.
TEST_F(EngineTypedGrowthAllocation, GrowthDoublesItsRoomAndFallsBackToWhatIsNeeded) {
    // 16384 elements fill 64 granules exactly, so the Add that follows the loop must grow once
    // more.
    constexpr int kCount = 256 * 64;
    IData<int> values;
    allochook::Scope counting;
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(values.Add(i), i + 1);
    }
    EXPECT_EQ(allochook::Allocations(), 7u) << "room for 1, 2, 4, ... 64 granules";
    EXPECT_EQ(values.m_blocks, 64);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(values.m_items[i], i);
    }

    // Starts the count again at 0, so the 2 below covers the single Add that follows.
    allochook::FailAllocation(1);
    // The refused larger room is not reported: Add returns 16385 and leaves the error at 0.
    EXPECT_EQ(values.Add(-1), kCount + 1);
    EXPECT_EQ(allochook::Allocations(), 2u) << "room for 128 granules refused, then 65";
    EXPECT_EQ(values.m_lastError, 0);
    EXPECT_EQ(values.m_blocks, 65);
    EXPECT_EQ(values.m_items[kCount], -1);
    // The last of the old elements is checked as well, since the storage moved with all of them.
    EXPECT_EQ(values.m_items[kCount - 1], kCount - 1);
}

// A text that ends inside the window is handed out straight from it; one that runs over several
// windows is collected, granule by granule.
class EngineTypedCollector : public EngineTest {
protected:
    // Smaller than the text of 300 units in either width, so the text cannot end inside one window
    // and has to be collected.
    static constexpr std::int32_t kSmallWindow = 100;

    // A zero-terminated text of 300 units: the collector needs a second granule.
    std::string MakeLongText(int width) {
        Bytes stored;
        for (int i = 0; i < 300; ++i) {
            stored.push_back(static_cast<std::uint8_t>('a' + i % 26));
            // Units of width 2 are stored low byte first, so the zero high byte follows the
            // letter.
            if (width == 2) stored.push_back(0);
        }
        // The terminator is one zero unit, as wide as the others, which makes the file 301 * width
        // bytes long.
        stored.insert(stored.end(), static_cast<std::size_t>(width), 0);
        return MakeFile("text.bin", stored);
    }

    // The same letters in UTF-16 and without the terminator, so that narrow and wide results can
    // be compared with one text.
    static std::u16string Expected() {
        std::u16string text;
        for (int i = 0; i < 300; ++i) {
            text.push_back(static_cast<char16_t>('a' + i % 26));
        }
        return text;
    }
};

TEST_F(EngineTypedCollector, ACollectorThatCannotGrowFailsAndReleasesEverything) {
    for (const int width : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "width " << width);
        Tresk file;
        InitializeAndOpen(file, MakeLongText(width), ZVX_MODE_RDWR_CLOSE, kSmallWindow);
        char16_t *text = nullptr;
        std::int32_t result;
        std::int64_t live;
        {
            allochook::Scope failing(2);  // the first is the collector's first granule
            // The output is UTF-16 for both widths, so width 1 asks for a conversion and width 2
            // does not. The failure comes before any output is made.
            result = width == 1 ? file.GetTextAlloc(&text, -1, 0, ZVX_TEXT_NULLTERM)
                                : file.GetUnicodeTextAlloc(&text, -1, 0, ZVX_TEXT_NULLTERM);
            live = allochook::LiveBlocks();
        }
        EXPECT_TRUE(FailedWith(file, result, ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY));
        EXPECT_EQ(live, 0) << "the collector's granule is released";
        EXPECT_EQ(text, nullptr);
        // The first granule took 256 units, and unit 257 had already been read when the second
        // granule was refused: position 257 for width 1 and 514 for width 2.
        EXPECT_EQ(file.GetPosition(), 257 * width) << "the units taken stay consumed";
    }
}

// Every allocation of a terminated read fails in turn: the collector's two granules, then the
// outputs (the stored text's, and the caller's when the widths differ).
TEST_F(EngineTypedCollector, EachAllocationOfATerminatedReadFailsCleanly) {
    const struct {
        const char *name;
        int width;
        bool converted;
        std::uint64_t allocations;
    } reads[] = {
        {"text", 1, false, 3},
        {"unicode text", 2, false, 3},
        {"text to UTF-16", 1, true, 4},
        {"unicode text to 8-bit", 2, true, 4},
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(r.name);
        Tresk file;
        InitializeAndOpen(file, MakeLongText(r.width), ZVX_MODE_RDWR_CLOSE, kSmallWindow);
        const bool wide = (r.width == 2) != r.converted;
        char *narrowText = nullptr;
        char16_t *wideText = nullptr;
        const auto read = [&] {
            narrowText = nullptr;
            wideText = nullptr;
            if (r.width == 1) {
                return wide ? file.GetTextAlloc(&wideText, -1, 0, ZVX_TEXT_NULLTERM)
                            : file.GetTextAlloc(&narrowText, -1, 0, ZVX_TEXT_NULLTERM);
            }
            return wide ? file.GetUnicodeTextAlloc(&wideText, -1, 0, ZVX_TEXT_NULLTERM)
                        : file.GetUnicodeTextAlloc(&narrowText, -1, 0, ZVX_TEXT_NULLTERM);
        };
        const allochook::FailingRun last = allochook::FailEachAllocation(
            [] {}, read,
            [&](const allochook::FailingRun &run) {
                if (run.Granted()) {
                    EXPECT_EQ(run.result, 301);
                    const std::u16string text = wide ? std::u16string(wideText)
                                                     : std::u16string(narrowText, narrowText + 300);
                    EXPECT_EQ(text, Expected());
                    EXPECT_EQ(run.liveBlocks, 1) << "only the output is left, for the caller";
                    ::operator delete(wideText);
                    ::operator delete(narrowText);
                    return false;
                }
                EXPECT_TRUE(FailedWith(file, run.result, ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY));
                EXPECT_EQ(run.liveBlocks, 0);
                EXPECT_EQ(narrowText, nullptr);
                EXPECT_EQ(wideText, nullptr);
                return true;
            });
        EXPECT_EQ(last.nth - 1, r.allocations);
    }
}

// The counterpart to the small window: here the whole text, at most 602 bytes, fits the default
// window, and no collector granule is allocated. Stored and returned widths are the same, so there
// is no second output either.
TEST_F(EngineTypedCollector, ATextInsideTheWindowNeedsOnlyItsOutput) {
    for (const int width : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "width " << width);
        Tresk file;
        InitializeAndOpen(file, MakeLongText(width));
        char *narrowText = nullptr;
        char16_t *wideText = nullptr;
        std::int32_t result;
        std::uint64_t made;
        {
            // Allocations are numbered from 1, so 0 makes none of them fail and the scope just
            // counts.
            allochook::Scope counting(0);
            result = width == 1 ? file.GetTextAlloc(&narrowText, -1, 0, ZVX_TEXT_NULLTERM)
                                : file.GetUnicodeTextAlloc(&wideText, -1, 0, ZVX_TEXT_NULLTERM);
            made = allochook::Allocations();
        }
        EXPECT_EQ(result, 301);
        EXPECT_EQ(made, 1u) << "the output only";
        const std::u16string text =
            width == 2 ? std::u16string(wideText) : std::u16string(narrowText, narrowText + 300);
        EXPECT_EQ(text, Expected());
        // The terminator is consumed with the text, so the next read would start behind it.
        EXPECT_EQ(file.GetPosition(), 301 * width);
        ::operator delete(wideText);
        ::operator delete(narrowText);
    }
}

}  // namespace
