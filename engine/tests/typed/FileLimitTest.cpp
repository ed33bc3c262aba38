// Files around the largest signed 32-bit offset: transfers at the current position cross it both
// ways, and the 32-bit operations that need the size refuse the larger file. The files are sparse.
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
        EXPECT_TRUE(::MakeSparseFile(path, size))
            << "the file system of " << Folder() << " keeps no sparse files";
        return path;
    }
};

// Writes at the current position grow the file past 2^31 - 1 bytes; the 32-bit operations that
// need the size then fail -9 / 223, and the 64-bit ones see the whole file.
TEST_F(EngineTypedFileLimits, WritesGrowTheFilePastTheLargestSignedOffset) {
    constexpr std::int32_t kEnd = INT32_MAX - 7;  // a file of 2^31 - 8 bytes
    const std::string path = MakeSparseFile(kEnd);
    Tresk file;
    InitializeAndOpen(file, path);
    const std::int32_t longs[3] = {1, 2, 3};
    ASSERT_EQ(file.PutLong(longs, 3, kEnd), 3) << "an offset below 2^31 in a file below 2^31";
    EXPECT_EQ(file.GetSize64(), std::int64_t{kEnd} + 12);
    EXPECT_TRUE(FailedWith(file, file.GetSize(), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
    EXPECT_TRUE(
        FailedWith(file, file.PutLong(longs, 1, kEnd), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE))
        << "a transfer at an explicit position asks the size";
    EXPECT_EQ(file.PutLong(longs, 1, -1), 1) << "at the current position";
    EXPECT_TRUE(FailedWith(file, file.GetPosition(), ZVX_FAILURE_GETPOS, ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(file.GetPosition64(), std::int64_t{kEnd} + 16);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(SizeOnDisk(path), std::int64_t{kEnd} + 16);

    InitializeAndOpen(file, path);
    std::int32_t back[4] = {};
    ASSERT_EQ(file.SetPosition64(kEnd), 0);
    EXPECT_EQ(file.GetLong(back, 4, -1), 4);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(back[3], 1);
    ASSERT_EQ(file.Close(), 0);
    unlink(path.c_str());
}

// A handle that already stands near 2^31 reads on past it; GetPosition then fails -7 / 223.
TEST_F(EngineTypedFileLimits, ReadsGoOnPastTheLargestSignedOffset) {
    const std::string path = MakeSparseFile((off_t{1} << 31) + 10);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, INT32_MAX - 3, SEEK_SET), INT32_MAX - 3);
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_READ, 16384), 0);
    ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "sparse.bin"), 0);
    Bytes bytes(8, 0xEE);
    EXPECT_EQ(file.GetByte(bytes.data(), 8, -1), 8);
    EXPECT_EQ(bytes, Bytes(8, 0));
    EXPECT_TRUE(FailedWith(file, file.GetPosition(), ZVX_FAILURE_GETPOS, ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(file.GetPosition64(), std::int64_t{INT32_MAX} + 5);
    EXPECT_EQ(file.GetByte(bytes.data(), 8, -1), 6) << "up to the end of the file";
    EXPECT_EQ(file.GetByte(bytes.data(), 1, -1), 0);
    EXPECT_TRUE(Clean(file));
    ASSERT_EQ(file.Detach(), 0);
    close(fd);
    unlink(path.c_str());
}

// A read at the current position near 2^31 takes the whole element where the file holds it, and
// gives a partial element at the end back, below 2^31 and above it alike.
TEST_F(EngineTypedFileLimits, ReadsNearTheLargestSignedOffsetTakeOrGiveBackWholeElements) {
    const struct {
        const char *name;
        off_t size;
        std::int64_t position;
        std::int32_t count;
    } cases[] = {
        {"an element ending at 2^31 - 1 of a larger file", (off_t{1} << 31) + 10, INT32_MAX - 4, 1},
        {"a partial element ending at 2^31 - 2", INT32_MAX - 1, INT32_MAX - 4, 0},
        {"a partial element ending past 2^32", (off_t{1} << 32) + 3, std::int64_t{1} << 32, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeSparseFile(c.size);
        Tresk file;
        InitializeAndOpen(file, path, ZVX_MODE_READ | ZVX_MODE_CLOSE);
        ASSERT_EQ(file.SetPosition64(c.position), 0);
        std::int32_t value = 7;
        EXPECT_EQ(file.GetLong(&value, 1, -1), c.count);
        EXPECT_TRUE(Clean(file));
        EXPECT_EQ(file.GetPosition64(), c.position + 4 * c.count)
            << "a partial element is given back";
        ASSERT_EQ(file.Close(), 0);
        unlink(path.c_str());
    }
}

}  // namespace
