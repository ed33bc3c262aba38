// The 64-bit operations on a small file: the results, entry rules and failure codes of their
// 32-bit namesakes.
#include <cstdint>
#include <functional>
#include <string>

#include "EngineTest.h"

namespace {

class EngineWideOperation : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_path = MakeFile("data.bin", PatternBytes(1000));
        InitializeAndOpen(m_file, m_path, ZVX_MODE_RDWR_CLOSE, 64);
    }

    std::string m_path;
    Tresk m_file;
};

TEST_F(EngineWideOperation, PositionAndSizeAgreeWithTheNamesakes) {
    EXPECT_EQ(m_file.GetSize64(), 1000);
    EXPECT_EQ(m_file.SetPosition64(600), 0);
    EXPECT_EQ(m_file.GetPosition64(), 600);
    EXPECT_EQ(m_file.Skip64(-700), 600) << "clamped at the start";
    EXPECT_EQ(m_file.Skip64(std::int64_t{1} << 40), 1000) << "clamped at the end";
    EXPECT_EQ(m_file.SetPosition64(-1), 0);
    EXPECT_EQ(m_file.GetPosition64(), 1000);
    EXPECT_TRUE(FailedWith(m_file, m_file.SetPosition64(1001), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(m_file, m_file.SetPosition64(std::int64_t{1} << 32),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER))
        << "beyond the end, not a position that wraps to 0";
    EXPECT_EQ(m_file.SetSize64(1500), 0);
    EXPECT_EQ(m_file.GetSize64(), 1500);
    EXPECT_EQ(SizeOnDisk(m_path), 1500);
    EXPECT_TRUE(FailedWith(m_file, m_file.SetSize64(-1), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
}

TEST_F(EngineWideOperation, SearchesReturnTheOffsetOrNotFound) {
    // Bytes above 250 occur nowhere else in the file.
    const unsigned char marker[8] = {251, 252, 253, 254, 255, 251, 252, 253};
    ASSERT_EQ(m_file.PutByte(marker, 8, 500), 8);
    EXPECT_EQ(m_file.FindByte64(marker, 8, 0, -1, 0), 500);
    EXPECT_EQ(m_file.FindBinary64(marker, 2, 4, 0, -1, 0), 500);
    EXPECT_EQ(m_file.FindByte64(marker, 8, 999, -1, ZVX_FIND_REVERSE), 500);
    EXPECT_EQ(m_file.FindByte64(marker, 8, 501, -1, 0), ZVX_FAILURE_NOTFOUND);
    EXPECT_EQ(m_file.FindByte64(marker, 8, std::int64_t{1} << 32, -1, 0), ZVX_FAILURE_NOTFOUND)
        << "a start beyond the end finds nothing";
    const std::int32_t value = 0x11223344;
    ASSERT_EQ(m_file.PutLong(&value, 1, 200), 1);
    EXPECT_EQ(m_file.FindLong64(&value, 1, 0, -1, 0), 200);
    EXPECT_TRUE(FailedWith(m_file, m_file.FindLong64(&value, 1, 0, 0, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
}

TEST_F(EngineWideOperation, RestructuringReturnsTheNewSizeAndTheBytesCopied) {
    EXPECT_EQ(m_file.Expand64(100, 50), 1050);
    EXPECT_EQ(m_file.Shrink64(100, 50), 1000);
    EXPECT_EQ(ReadWholeFile(m_path), PatternBytes(1000));
    EXPECT_EQ(m_file.Copy64(nullptr, 0, 100, -1, 0), 100);
    EXPECT_EQ(m_file.GetSize64(), 1100);
    EXPECT_TRUE(FailedWith(m_file, m_file.Expand64(0, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
}

}  // namespace
