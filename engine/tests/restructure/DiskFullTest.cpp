// Restructuring on a full disk, on a small file system that the test mounts: the room for a
// growth is taken before any byte moves, so that a full disk stops Expand and Copy with the file's
// size and bytes as they were.
#include <cstdint>
#include <functional>
#include <string>

#include <unistd.h>

#include "RestructureTest.h"
#include "support/SmallFileSystem.h"

namespace {

constexpr std::size_t kDiskSize = 16u << 20;
constexpr std::int32_t kFileSize = 12 << 20;
constexpr std::int32_t kMiddle = 6 << 20;
constexpr std::int32_t kGrowth = 20484;  // more than a full disk's last free pages

class EngineDiskFull : public RestructureTest {
protected:
    void SetUp() override {
        RestructureTest::SetUp();
        if (!m_disk.Mounted()) GTEST_SKIP() << m_disk.Reason();
        m_original = RandomBytes(kFileSize, 24);
        m_path = m_disk.PathOf("data.bin");
        m_otherPath = m_disk.PathOf("other.bin");
        ASSERT_TRUE(WriteWholeFile(m_path, m_original));
        ASSERT_TRUE(WriteWholeFile(m_otherPath, Letters("ABCDEFGH")));
        InitializeAndOpen(m_file, m_path);
        InitializeAndOpen(m_other, m_otherPath);
        ASSERT_TRUE(m_disk.FillUp("filler")) << "the small file system does not fill up";
    }

    void TearDown() override {
        m_file.Close();
        m_other.Close();
        RestructureTest::TearDown();
    }

    SmallFileSystem m_disk{kDiskSize};
    Bytes m_original;
    Tresk m_other;
    std::string m_otherPath;
};

// Each operation would grow a file on the full disk before moving data into it.
TEST_F(EngineDiskFull, AGrowthWithoutRoomLeavesTheFilesAsTheyWere) {
    const struct {
        const char *name;
        std::function<std::int32_t(Tresk &, Tresk &)> call;
    } cases[] = {
        {"Expand in the middle", [](Tresk &file, Tresk &) { return file.Expand(kMiddle, kGrowth); }},
        {"Expand at the end", [](Tresk &file, Tresk &) { return file.Expand(-1, kGrowth); }},
        {"Copy within the file to its end",
         [](Tresk &file, Tresk &) { return file.Copy(nullptr, 0, kGrowth, -1, 0); }},
        {"Copy to another file's end",
         [](Tresk &file, Tresk &other) { return file.Copy(&other, 0, kGrowth, -1, 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FailedWith(m_file, c.call(m_file, m_other), ZVX_FAILURE_SETSIZE,
                               ERROR_DISK_FULL));
        EXPECT_EQ(m_file.GetSize(), kFileSize);
        EXPECT_EQ(m_other.GetSize(), 8);
        const Bytes file = ReadWholeFile(m_path);
        EXPECT_TRUE(file.size() == m_original.size() &&
                    SameRange(file, 0, m_original, 0, m_original.size()))
            << "every byte where it was";
        EXPECT_EQ(ReadWholeFile(m_otherPath), Letters("ABCDEFGH"));
    }
}

// The refused Expand left a file that the same Expand grows as it should once there is room.
TEST_F(EngineDiskFull, TheSameExpandSucceedsOnceThereIsRoom) {
    ASSERT_EQ(m_file.Expand(kMiddle, kGrowth), ZVX_FAILURE_SETSIZE);
    ASSERT_EQ(unlink(m_disk.PathOf("filler").c_str()), 0);
    ASSERT_EQ(m_file.Expand(kMiddle, kGrowth), kFileSize + kGrowth);
    ASSERT_EQ(m_file.Close(), 0);
    const Bytes file = ReadWholeFile(m_path);
    ASSERT_EQ(file.size(), static_cast<std::size_t>(kFileSize + kGrowth));
    EXPECT_TRUE(SameRange(file, 0, m_original, 0, kMiddle));
    EXPECT_TRUE(SameRange(file, kMiddle + kGrowth, m_original, kMiddle, kFileSize - kMiddle));
}

}  // namespace
