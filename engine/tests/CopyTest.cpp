// Copying an object: the copy gets its own buffer and no file; the original keeps its file.
#include <cstring>
#include <string>

#include "EngineTest.h"

namespace {

constexpr std::int32_t kValue = 0x0F0E0D0C;

// Every test starts with a 100-byte file open behind a 512-byte buffer and a 4-byte value put at
// offset 20 that has not reached the disk yet, so copying and assigning meet a source with pending
// data.
class EngineCopy : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_original = PatternBytes(100);
        m_path = MakeFile("data.bin", m_original);
        InitializeAndOpen(m_source, m_path, ZVX_MODE_RDWR_CLOSE, 512);
        ASSERT_EQ(m_source.PutLong(&kValue, 1, 20), 1);
    }

    // The file content once the source has written its pending value: offsets 20 to 23 replaced,
    // the rest as created. A plain memcpy gives the disk order because the mode lacks
    // ZVX_MODE_BIGEND and the host is little-endian.
    Bytes Expected() const {
        Bytes bytes = m_original;
        std::memcpy(bytes.data() + 20, &kValue, 4);
        return bytes;
    }

    Bytes m_original;
    std::string m_path;
    TreskProbe m_source;
};

TEST_F(EngineCopy, TheCopyHasItsOwnBufferAndNoFile) {
    {
        // The copy lives only in this inner block, so the check of the file after it also covers
        // what its destructor does.
        TreskProbe copy(m_source);
        EXPECT_EQ(copy.GetFile(), INVALID_HANDLE_VALUE);
        ASSERT_NE(copy.Buffer(), nullptr);
        EXPECT_NE(copy.Buffer(), m_source.Buffer());
        EXPECT_EQ(std::memcmp(copy.Buffer(), m_source.Buffer(), 512), 0);
        EXPECT_EQ(copy.GetMode(), ZVX_MODE_RDWR_CLOSE);
        EXPECT_EQ(copy.GetBufferSize(), 512);
        EXPECT_TRUE(FailedWith(copy, copy.Flush(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE));
    }
    EXPECT_EQ(ReadWholeFile(m_path), m_original) << "the copy wrote nothing";
    EXPECT_EQ(m_source.GetPosition(), 24);
    ASSERT_EQ(m_source.Close(), 0);
    EXPECT_EQ(ReadWholeFile(m_path), Expected()) << "the original still writes its bytes";
}

TEST_F(EngineCopy, AssignmentLetsTheTargetsOwnFileGoFirst) {
    const std::string otherPath = MakeFile("other.bin", m_original);
    TreskProbe target;
    InitializeAndOpen(target, otherPath, ZVX_MODE_RDWR_CLOSE, 64);
    // The assignment replaces the target's buffer, so this byte must be in other.bin by then or it
    // would be lost.
    const unsigned char byte = 0x99;
    ASSERT_EQ(target.PutByte(&byte, 1, 0), 1);

    target = m_source;
    EXPECT_EQ(target.GetFile(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(target.GetBufferSize(), 512);
    EXPECT_NE(target.Buffer(), m_source.Buffer());
    EXPECT_EQ(ReadWholeFile(otherPath)[0], byte);
    Tresk opener;
    InitializeAndOpen(opener, otherPath);  // the target no longer holds it

    const unsigned char more = 0x77;
    // Offset 99 is the last of the 100 bytes, so this write changes content but not size.
    ASSERT_EQ(m_source.PutByte(&more, 1, 99), 1);
    ASSERT_EQ(m_source.Close(), 0);
    Bytes expected = Expected();
    expected[99] = more;
    EXPECT_EQ(ReadWholeFile(m_path), expected);
}

TEST_F(EngineCopy, SelfAssignmentChangesNothing) {
    TreskProbe &same = m_source;
    // The address is taken before the assignment; an equal one afterwards means the buffer with
    // its pending value was kept.
    unsigned char *const buffer = m_source.Buffer();
    m_source = same;
    EXPECT_EQ(m_source.Buffer(), buffer);
    EXPECT_NE(m_source.GetFile(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(m_source.Close(), 0);
    EXPECT_EQ(ReadWholeFile(m_path), Expected());
}

}  // namespace
