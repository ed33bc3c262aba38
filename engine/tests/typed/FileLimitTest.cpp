// Offsets are signed 32-bit: writes never take a file past 2^31 - 1 bytes, and reads stop at that
// offset as if the file ended there. The files are sparse.
#include <climits>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "TypedTest.h"

namespace {

class EngineTypedFileLimits : public EngineTest {
protected:
    // A sparse file of `size` bytes.
    std::string MakeSparseFile(off_t size) {
        const std::string path = PathOf("sparse.bin");
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, size), 0);
        close(fd);
        return path;
    }
};

TEST_F(EngineTypedFileLimits, WritesStopAtTheLargestSignedOffset) {
    constexpr std::int32_t kEnd = INT32_MAX - 7;  // a file of 2^31 - 8 bytes
    const std::string path = MakeSparseFile(kEnd);
    Tresk file;
    InitializeAndOpen(file, path);
    const std::int32_t longs[3] = {1, 2, 3};
    const Bytes bytes = PatternBytes(8);
    const struct {
        const char *name;
        std::function<std::int32_t()> put;
    } refused[] = {
        {"3 longs", [&] { return file.PutLong(longs, 3, kEnd); }},
        {"2 longs reach 2^31 bytes", [&] { return file.PutLong(longs, 2, kEnd); }},
        {"8 bytes", [&] { return file.PutByte(bytes.data(), 8, kEnd); }},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(FailedWith(file, r.put(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        EXPECT_EQ(file.GetSize(), kEnd) << "nothing put";
        EXPECT_EQ(file.GetBlockSize(), 0);
    }
    EXPECT_EQ(file.PutByte(bytes.data(), 7, kEnd), 7);
    EXPECT_EQ(file.GetSize(), INT32_MAX);
    EXPECT_TRUE(FailedWith(file, file.PutByte(bytes.data(), 1, -1), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(SizeOnDisk(path), INT32_MAX);

    InitializeAndOpen(file, path);
    Bytes back(8);
    EXPECT_EQ(file.GetByte(back.data(), 8, kEnd), 7);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 7), Bytes(bytes.begin(), bytes.begin() + 7));
    ASSERT_EQ(file.Close(), 0);
    unlink(path.c_str());
}

// A longer file is read up to the offset 2^31 - 1 through a handle that already stands near it.
TEST_F(EngineTypedFileLimits, ReadsStopAtTheLargestSignedOffset) {
    const std::string path = MakeSparseFile((off_t{1} << 31) + 10);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, INT32_MAX - 3, SEEK_SET), INT32_MAX - 3);
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_READ, 16384), 0);
    ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "sparse.bin"), 0);
    Bytes bytes(8, 0xEE);
    EXPECT_EQ(file.GetByte(bytes.data(), 8, -1), 3);
    EXPECT_EQ(bytes, Bytes({0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(file.GetPosition(), INT32_MAX);
    EXPECT_EQ(file.GetByte(bytes.data(), 1, -1), 0);
    EXPECT_TRUE(Clean(file));
    ASSERT_EQ(file.Detach(), 0);
    close(fd);
    unlink(path.c_str());
}

}  // namespace
