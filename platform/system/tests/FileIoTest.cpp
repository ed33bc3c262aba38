#include <cstring>
#include <functional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

#include <testkit/TempFolder.h>

using namespace winapi;

namespace {

class PlatformFileIo : public ::testing::Test {
protected:
    void SetUp() override {
        file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }

    void Write(const std::string &text) {
        DWORD written = 0;
        ASSERT_TRUE(
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
        ASSERT_EQ(written, text.size());
    }
    // Reads at the current pointer and returns just the bytes that arrived, so a result shorter
    // than asked means the end of the file was reached. The odd starting count makes a call that
    // forgets to set it visible.
    std::string Read(DWORD bytes) {
        std::string text(bytes, '\0');
        DWORD read = 0xDEAD;
        EXPECT_TRUE(ReadFile(file, text.data(), bytes, &read, nullptr));
        text.resize(read);
        return text;
    }
    DWORD Position() { return SetFilePointer(file, 0, nullptr, FILE_CURRENT); }

    TempFolder folder;
    const std::string path = folder.Path("data.bin");
    HANDLE file = INVALID_HANDLE_VALUE;
};

TEST_F(PlatformFileIo, WrittenBytesReadBackAndEndOfFileGivesFewer) {
    Write("hello world");
    EXPECT_EQ(Position(), 11u);
    ASSERT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
    EXPECT_EQ(Read(100), "world");
    // Reading at the end of the file is a success with zero bytes, not an error.
    EXPECT_EQ(Read(100), "");
    EXPECT_EQ(ReadContents(path), "hello world");
}

TEST_F(PlatformFileIo, WriteOfNothingSucceeds) {
    // Starts at 7 so that the zero has to be written by the call. A null buffer is accepted
    // because the length is 0.
    DWORD written = 7;
    EXPECT_TRUE(WriteFile(file, nullptr, 0, &written, nullptr));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
}

TEST_F(PlatformFileIo, PointerMovesFromEachOrigin) {
    Write("0123456789");
    // The moves build on each other: 3, then 3 + 4 = 7, then 7 - 2 = 5, then 10 - 1 = 9 from the
    // end.
    EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_BEGIN), 3u);
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_CURRENT), 7u);
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_CURRENT), 5u);
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 9u);
    // The pointer may pass the end, but the file stays at 10 bytes until something is written or
    // cut there.
    EXPECT_EQ(SetFilePointer(file, 100, nullptr, FILE_BEGIN), 100u);
    EXPECT_EQ(GetFileSize(file, nullptr), 10u);
}

TEST_F(PlatformFileIo, PointerRefusesPositionsItCannotReport) {
    Write("0123456789");
    SetFilePointer(file, 4, nullptr, FILE_BEGIN);
    struct Case {
        LONG distance;
        DWORD method;
        DWORD error;
    };
    // With the pointer at 4 and a size of 10, the second and third rows both aim at -1. The last
    // row has a method outside the three known origins. A refused move must leave the pointer at
    // 4.
    const Case cases[] = {
        {-5, FILE_BEGIN, ERROR_NEGATIVE_SEEK},
        {-5, FILE_CURRENT, ERROR_NEGATIVE_SEEK},
        {-11, FILE_END, ERROR_NEGATIVE_SEEK},
        {0, 3, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(SetFilePointer(file, c.distance, nullptr, c.method), INVALID_SET_FILE_POINTER);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(Position(), 4u);
    }
    // Past 4 GiB only with a high part.
    EXPECT_EQ(SetFilePointer(file, 0x7FFFFFFF, nullptr, FILE_BEGIN), 0x7FFFFFFFu);
    // LONG reaches no further than 0x7FFFFFFF, so it takes two moves to get to 0xFFFFFFFE, one
    // below the failure value. Two more bytes would make 0x100000000, which does not fit in 32
    // bits, so the move is refused and the pointer stays.
    EXPECT_EQ(SetFilePointer(file, 0x7FFFFFFF, nullptr, FILE_CURRENT), 0xFFFFFFFEu);
    EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Position(), 0xFFFFFFFEu);
}

TEST_F(PlatformFileIo, HighPartGivesSixtyFourBitPositions) {
    // The high part is both input and output. Here it is the upper half of the distance, so the
    // target is 4 GiB + 16.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(file, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    high = 0;
    EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_CURRENT), 16u);
    EXPECT_EQ(high, 1);
    // A low half equal to the failure value is a success with last error 0.
    SetLastError(ERROR_BUSY);
    high = 0;
    // With a high part the low half is taken as unsigned: -1 and 0 together mean 0xFFFFFFFF, not
    // one byte before the start. The return value then equals the failure value, and only the last
    // error tells them apart.
    EXPECT_EQ(SetFilePointer(file, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A high part of -1 with a low half of 0 is a distance of -4 GiB, which lands before the
    // start.
    high = -1;
    EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
}

TEST_F(PlatformFileIo, SizeAboveTwoGibibytesFailsWithoutHighPart) {
    // ftruncate on the underlying descriptor sets large sizes without writing the data. 2 GiB
    // would still fit in an unsigned 32-bit result, yet it is refused unless the caller passes a
    // high part.
    const off_t twoGiB = off_t{1} << 31;
    ASSERT_EQ(ftruncate(DescriptorFromHandle(file), twoGiB - 1), 0);
    EXPECT_EQ(GetFileSize(file, nullptr), 0x7FFFFFFFu);
    ASSERT_EQ(ftruncate(DescriptorFromHandle(file), twoGiB), 0);
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 0x80000000u);
    EXPECT_EQ(high, 0u);
    // 4 GiB + 5 splits into a high part of 1 and a low half of 5.
    ASSERT_EQ(ftruncate(DescriptorFromHandle(file), (off_t{1} << 32) + 5), 0);
    EXPECT_EQ(GetFileSize(file, &high), 5u);
    EXPECT_EQ(high, 1u);
}

TEST_F(PlatformFileIo, EndOfFileFollowsThePointer) {
    Write("0123456789");
    SetFilePointer(file, 4, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(GetFileSize(file, nullptr), 4u);
    EXPECT_EQ(Position(), 4u);
    // The pointer now lies past the end, so SetEndOfFile grows the file from 4 to 8 bytes and the
    // gap reads as zeros.
    SetFilePointer(file, 8, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    // The length is given because the text holds zero bytes, where a plain C string would stop.
    EXPECT_EQ(ReadContents(path), std::string("0123\0\0\0\0", 8));
    EXPECT_TRUE(FlushFileBuffers(file));
}

TEST(PlatformFileIoErrors, ReadOnlyHandleCannotCutTheFile) {
    TempFolder folder;
    WriteContents(folder.Path("f"), "abc");
    const HANDLE reader = CreateFileA(folder.Path("f").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(reader);
    EXPECT_EQ(ReadContents(folder.Path("f")), "abc");
}

TEST_F(PlatformFileIo, TransferArgumentsAreChecked) {
    char byte = 0;
    DWORD moved = 5;
    OVERLAPPED overlapped{};
    overlapped.hEvent = file;  // events are not offered
    EXPECT_FALSE(ReadFile(file, &byte, 1, &moved, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(moved, 0u);
    EXPECT_FALSE(ReadFile(file, nullptr, 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WriteFile(file, nullptr, 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WriteFile(file, "x", 1, &moved, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A transfer at an offset moves the bytes there, reports them in both counts, and leaves the file
// pointer where it was.
TEST_F(PlatformFileIo, TransfersAtAnOffsetLeaveTheFilePointer) {
    Write("0123456789");
    SetFilePointer(file, 2, nullptr, FILE_BEGIN);
    OVERLAPPED at{};
    at.Offset = 6;
    DWORD moved = 0;
    ASSERT_TRUE(WriteFile(file, "ab", 2, &moved, &at));
    EXPECT_EQ(moved, 2u);
    EXPECT_EQ(at.InternalHigh, 2u);
    EXPECT_EQ(Position(), 2u);
    char bytes[8] = {};
    at.Offset = 5;
    ASSERT_TRUE(ReadFile(file, bytes, sizeof bytes, &moved, &at));
    EXPECT_EQ(std::string(bytes, moved), "5ab89");
    EXPECT_EQ(at.InternalHigh, 5u);
    EXPECT_EQ(Position(), 2u);
    at.Offset = 20;
    ASSERT_TRUE(ReadFile(file, bytes, 1, &moved, &at));
    EXPECT_EQ(moved, 0u) << "nothing lies past the end";
}

// Every service refuses a handle that holds no open descriptor with ERROR_INVALID_HANDLE.
TEST_F(PlatformFileIo, InvalidHandlesAreRefused) {
    // Keeps the value of a handle that was once valid, while file is reset so that TearDown does
    // not close it again.
    const HANDLE closed = file;
    ASSERT_TRUE(CloseHandle(file));
    file = INVALID_HANDLE_VALUE;
    char byte = 0;
    DWORD count = 0;
    // Each entry returns true when its service reports failure. The zero-byte write is listed
    // separately because having nothing to write must not skip the handle check.
    const std::function<bool(HANDLE)> services[] = {
        [&](HANDLE h) { return ReadFile(h, &byte, 1, &count, nullptr) == FALSE; },
        [&](HANDLE h) { return WriteFile(h, "x", 1, &count, nullptr) == FALSE; },
        [&](HANDLE h) { return WriteFile(h, "", 0, &count, nullptr) == FALSE; },
        [](HANDLE h) {
            return SetFilePointer(h, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER;
        },
        [](HANDLE h) {
            return SetFilePointer(h, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER;
        },
        [](HANDLE h) { return GetFileSize(h, nullptr) == INVALID_FILE_SIZE; },
        [](HANDLE h) { return SetEndOfFile(h) == FALSE; },
        [](HANDLE h) { return FlushFileBuffers(h) == FALSE; },
        [](HANDLE h) { return CloseHandle(h) == FALSE; },
    };
    // Nothing may be opened from the close to the end of this loop, since the system can hand the
    // freed descriptor number out again and make the closed handle valid.
    for (const HANDLE handle : {INVALID_HANDLE_VALUE, closed}) {
        for (std::size_t i = 0; i < std::size(services); ++i) {
            SCOPED_TRACE(::testing::Message() << "service " << i << " handle " << handle);
            SetLastError(ERROR_SUCCESS);
            EXPECT_TRUE(services[i](handle));
            EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        }
    }
}


// A memory file reads and writes as a file on disk does, and goes with its last handle.
TEST(PlatformMemoryFile, IsAnEmptyReadableWritableFile) {
    const HANDLE file = CreateMemoryFile();
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 0u);
    EXPECT_EQ(high, 0u);
    DWORD moved = 0;
    ASSERT_TRUE(WriteFile(file, "memory", 6, &moved, nullptr));
    EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_BEGIN), 1u);
    char text[5] = {};
    ASSERT_TRUE(ReadFile(file, text, 5, &moved, nullptr));
    EXPECT_EQ(std::string(text, moved), "emory");
    EXPECT_EQ(GetFileSize(file, nullptr), 6u);
    EXPECT_TRUE(CloseHandle(file));
}

}  // namespace
