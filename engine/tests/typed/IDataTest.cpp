// IData: growth in granules of 256, release of owned elements from the last one down, and the
// cursor.
#include <vector>

#include <gtest/gtest.h>
#include <tresk/IData.h>

namespace {

// The elements released, in the order of release.
std::vector<int *> g_released;

// The list calls a plain function, which can keep no state of its own, so the order is noted in a
// global. Nothing is freed: the elements are addresses inside the fixture's array.
void RecordRelease(int *element) {
    g_released.push_back(element);
}

class EngineTypedIData : public ::testing::Test {
protected:
    // The record is global and would otherwise carry the releases of the test before.
    void SetUp() override { g_released.clear(); }

    // A run list of five owned elements, the third one null.
    void FillOwned(IData<int *> &list) {
        for (int i = 0; i < 5; ++i) {
            // The null element counts like the others, so Add still returns i + 1. A failed ASSERT
            // leaves this helper only; the calling test goes on.
            ASSERT_EQ(list.Add(i == 2 ? nullptr : &m_values[i]), i + 1);
        }
    }

    int m_values[5] = {};
};

TEST_F(EngineTypedIData, GrowsInGranulesOf256AndKeepsItsElements) {
    IData<unsigned short> units;
    EXPECT_EQ(units.m_items, nullptr);
    EXPECT_EQ(units.Add(1000), 1);
    EXPECT_EQ(units.m_blocks, 1);
    for (int i = 1; i < 256; ++i) {
        ASSERT_EQ(units.Add(static_cast<unsigned short>(1000 + i)), i + 1);
    }
    EXPECT_EQ(units.m_blocks, 1);
    // Element 257 is the first that does not fit the 256 slots of the first granule.
    EXPECT_EQ(units.Add(7), 257);
    EXPECT_EQ(units.m_blocks, 2);
    EXPECT_EQ(units.m_count, 257);
    EXPECT_EQ(units.m_lastError, 0);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(units.m_items[i], 1000 + i) << i;
    }
    EXPECT_EQ(units.m_items[256], 7);
    for (int i = 257; i < 512; ++i) {
        ASSERT_EQ(units.m_items[i], 0) << "slots beyond the count hold zero: " << i;
    }
}

TEST_F(EngineTypedIData, ReserveResizesTheStorageAndNotTheCount) {
    IData<char> chars;
    ASSERT_EQ(chars.Add('a'), 1);
    // The result is the count and not the capacity. 600 elements are rounded up to 3 granules,
    // which is 768 slots.
    EXPECT_EQ(chars.Reserve(600), 1) << "growing keeps the count";
    EXPECT_EQ(chars.m_blocks, 3);
    EXPECT_EQ(chars.Reserve(768), 1) << "the capacity as it is";
    EXPECT_EQ(chars.m_blocks, 3);
    // Shrinking below the capacity gives granules back: 10 slots need one, and the single element
    // held still fits.
    EXPECT_EQ(chars.Reserve(10), 1);
    EXPECT_EQ(chars.m_blocks, 1);
    EXPECT_EQ(chars.m_items[0], 'a');
}

TEST_F(EngineTypedIData, RemoveAllReleasesFromTheLastElementDown) {
    // The second argument makes the list the owner of its elements; with 0, the release function
    // is not called.
    IData<int *> list(RecordRelease, 1);
    FillOwned(list);
    // Puts the cursor on an element, so that the -1 below shows a reset and not the starting
    // value.
    list.m_current = 3;
    list.RemoveAll();
    const std::vector<int *> expected = {&m_values[4], &m_values[3], &m_values[1], &m_values[0]};
    EXPECT_EQ(g_released, expected) << "null elements are skipped";
    EXPECT_EQ(list.m_current, -1);
    EXPECT_EQ(list.m_count, 0);
    EXPECT_EQ(list.m_blocks, 0);
    EXPECT_EQ(list.m_items, nullptr);
}

TEST_F(EngineTypedIData, TruncateReleasesTheDroppedElementsAndPullsTheCursorBack) {
    IData<int *> list(RecordRelease, 1);
    FillOwned(list);
    list.m_current = 4;
    // Drops indexes 4 and 3, in that order. The null at index 2 is kept, and the cursor moves from
    // 4 to it, the last element left.
    EXPECT_EQ(list.Truncate(3), 3);
    const std::vector<int *> expected = {&m_values[4], &m_values[3]};
    EXPECT_EQ(g_released, expected);
    EXPECT_EQ(list.m_current, 2);
    // Both slots are still inside the remaining granule, so they can be read; they are cleared
    // once their elements are released.
    EXPECT_EQ(list.m_items[3], nullptr);
    EXPECT_EQ(list.m_items[4], nullptr);
    EXPECT_EQ(list.Truncate(5), 3) << "not above the count";
    EXPECT_EQ(g_released.size(), 2u);
}

TEST_F(EngineTypedIData, ElementsNotOwnedAreNotReleased) {
    {
        IData<int *> list(RecordRelease, 0);
        FillOwned(list);
        EXPECT_EQ(list.Truncate(1), 1);
    }
    // Checked after the list is gone, so it covers both Truncate and the destructor.
    EXPECT_TRUE(g_released.empty());
}

TEST_F(EngineTypedIData, DestructionReleasesTheOwnedElements) {
    {
        IData<int *> list(RecordRelease, 1);
        FillOwned(list);
    }
    // Four releases for five elements, because the null one is skipped.
    EXPECT_EQ(g_released.size(), 4u);
}

TEST_F(EngineTypedIData, TheCursorStaysOnAnElementOrReportsInvalidParameter) {
    IData<int *> list;
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.m_lastError, 87);
    // Cleared so that the next 87 must come from MoveNext and not from the GetCurrent before it.
    list.m_lastError = 0;
    EXPECT_EQ(list.MoveNext(), -1);
    EXPECT_EQ(list.m_lastError, 87);

    FillOwned(list);
    EXPECT_EQ(list.GetCurrent(), nullptr) << "the cursor starts at -1";
    list.m_current = 0;
    EXPECT_EQ(list.GetCurrent(), &m_values[0]);
    EXPECT_EQ(list.m_lastError, 0);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(list.MoveNext(), 1);
        EXPECT_EQ(list.m_current, i);
    }
    // MoveNext has three results: 1 when it moved, 0 when it stands on the last element and stays
    // there, -1 when there is no element to move from.
    EXPECT_EQ(list.MoveNext(), 0) << "on the last element";
    EXPECT_EQ(list.m_current, 4);
    EXPECT_EQ(list.GetCurrent(), &m_values[4]);
    // Equal to the count, so one past the last element.
    list.m_current = 5;
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.m_lastError, 87);
}

}  // namespace
