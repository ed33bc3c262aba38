// OpenMemory: a file in memory holding a copy of the caller's bytes, bound as a file Open made.
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "EngineTest.h"

namespace {

// Binds a file object to a file in memory and checks what its caller can rely on: the copied
// bytes, growth, refusals, and who closes the descriptor. SetUp leaves the object initialized with
// a 64-byte window but no file, so a test binds one through OpenMemory or Attach and then uses the
// ordinary transfer calls. The ownership tests note the raw descriptor number first and ask the
// system about it after the object has let go.
class EngineMemoryFile : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(m_file.Initialize(ZVX_MODE_RDWR_CLOSE, 64), 0);
    }

    // The handle carries the descriptor number in the pointer value itself, so it is converted
    // back through an integer and not dereferenced.
    static int DescriptorOf(void *handle) {
        return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
    }

    Tresk m_file;
};

TEST_F(EngineMemoryFile, HoldsACopyOfTheBytesAtPositionZero) {
    Bytes bytes = PatternBytes(1000);
    ASSERT_EQ(m_file.OpenMemory(bytes.data(), static_cast<std::int64_t>(bytes.size())), 0);
    bytes[0] ^= 0xFF;  // the file holds a copy, not the caller's memory
    EXPECT_EQ(m_file.GetPosition64(), 0);
    EXPECT_EQ(m_file.GetSize64(), 1000);
    Bytes read(1000);
    // Position -1 reads on from the current position, shown above to be 0. The 1000 bytes are far
    // more than the 64-byte window holds.
    ASSERT_EQ(m_file.GetByte(read.data(), 1000, -1), 1000);
    EXPECT_EQ(read, PatternBytes(1000));
    // The leading x makes the check below meaningful: the terminator can be there only if GetName
    // wrote it.
    char16_t name[8] = {u'x'};
    EXPECT_EQ(m_file.GetName(name, 7), 0);
    EXPECT_EQ(name[0], u'\0');
    EXPECT_TRUE(Clean(m_file));
}

TEST_F(EngineMemoryFile, EmptyMemoryGrowsByWrites) {
    // Null is accepted here because the size is 0; the next test shows null refused with a size of
    // 1.
    ASSERT_EQ(m_file.OpenMemory(nullptr, 0), 0);
    EXPECT_EQ(m_file.GetSize(), 0);
    const std::int32_t values[3] = {7, -8, 9};
    ASSERT_EQ(m_file.PutLong(values, 3, -1), 3);
    std::int32_t back[3] = {};
    ASSERT_EQ(m_file.GetLong(back, 3, 0), 3);
    EXPECT_EQ(std::memcmp(back, values, sizeof(values)), 0);
    // Three values of 4 bytes, written from position 0, make 12.
    EXPECT_EQ(m_file.GetSize64(), 12);
}

TEST_F(EngineMemoryFile, RefusesANegativeSizeAndMissingBytes) {
    const unsigned char byte = 1;
    EXPECT_TRUE(FailedWith(m_file, m_file.OpenMemory(&byte, -1), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(m_file, m_file.OpenMemory(nullptr, 1), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    EXPECT_EQ(m_file.GetFile(), Tresk::NoFile());
    // Without Initialize even valid arguments fail, and with a different error: invalid access,
    // not invalid parameter.
    Tresk uninitialized;
    EXPECT_TRUE(FailedWith(uninitialized, uninitialized.OpenMemory(&byte, 1), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
}

// GetFile returns the descriptor, which maps the bytes; Detach hands it out to the caller, who
// closes it.
TEST_F(EngineMemoryFile, GetFileMapsAndDetachHandsTheHandleOut) {
    ASSERT_EQ(m_file.Initialize(ZVX_MODE_RDWR, 64), 0);
    const Bytes bytes = PatternBytes(4096);
    ASSERT_EQ(m_file.OpenMemory(bytes.data(), 4096), 0);
    const std::int32_t value = 0x01020304;
    ASSERT_EQ(m_file.PutLong(&value, 1, 8), 1);
    // The value may still sit in the object's window; the mapping shows only what has reached the
    // descriptor.
    ASSERT_EQ(m_file.Flush(), 0);
    const int fd = DescriptorOf(m_file.GetFile());
    void *mapped = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    std::int32_t seen = 0;
    std::memcpy(&seen, static_cast<unsigned char *>(mapped) + 8, 4);
    EXPECT_EQ(seen, value);
    // The put at offset 8 must leave the eight bytes before it as they were copied.
    EXPECT_EQ(std::memcmp(mapped, bytes.data(), 8), 0);
    munmap(mapped, 4096);
    ASSERT_EQ(m_file.Detach(), 0);
    EXPECT_EQ(m_file.GetFile(), Tresk::NoFile());
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << "the handle stays open for its new holder";
    EXPECT_EQ(close(fd), 0);
}

// Close frees the memory: the descriptor is closed.
TEST_F(EngineMemoryFile, CloseFreesTheFile) {
    const unsigned char byte = 5;
    ASSERT_EQ(m_file.OpenMemory(&byte, 1), 0);
    // Taken before Close, since the object gives the descriptor up there. Nothing may open a
    // descriptor before the fcntl below, or the number could be in use again.
    const int fd = DescriptorOf(m_file.GetFile());
    ASSERT_EQ(m_file.Close(), 0);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

// A memfd of the caller's own attaches as any descriptor does.
TEST_F(EngineMemoryFile, AMemfdOfTheCallersOwnAttaches) {
    const int fd = memfd_create("caller", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abcdef", 6), 6);
    // The write left the offset at 6. Moving it to 2 makes the first read return c, which shows
    // that Attach adopts the handle's own offset.
    ASSERT_EQ(lseek(fd, 2, SEEK_SET), 2);
    ASSERT_EQ(m_file.Attach(reinterpret_cast<void *>(std::intptr_t{fd}), "memory"), 0);
    unsigned char letter = 0;
    ASSERT_EQ(m_file.GetByte(&letter, 1, -1), 1);
    EXPECT_EQ(letter, 'c');
    ASSERT_EQ(m_file.Close(), 0);
}

TEST_F(EngineMemoryFile, TheSystemsRefusalFailsTheOpen) {
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::FailCall(Service::CreateMemoryFile, 1, ERROR_NOT_ENOUGH_MEMORY));
    const unsigned char byte = 5;
    EXPECT_TRUE(
        FailedWith(m_file, m_file.OpenMemory(&byte, 1), ZVX_FAILURE_OPEN, ERROR_NOT_ENOUGH_MEMORY));
    // Now the file is created but copying the bytes into it fails. That still counts as a failed
    // open and must leave no file bound.
    ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
    EXPECT_TRUE(FailedWith(m_file, m_file.OpenMemory(&byte, 1), ZVX_FAILURE_OPEN, ERROR_DISK_FULL));
    EXPECT_EQ(m_file.GetFile(), Tresk::NoFile());
    ASSERT_TRUE(faultplan::ShortenCall(Service::WriteFile, 1, 0));
    EXPECT_TRUE(
        FailedWith(m_file, m_file.OpenMemory(&byte, 1), ZVX_FAILURE_OPEN, ERROR_INVALID_DATA))
        << "a copy that the system takes short fails, as a move's short write does";
    EXPECT_EQ(m_file.GetFile(), Tresk::NoFile());
}

}  // namespace
