#include <cerrno>
#include <functional>
#include <string>

#include <fcntl.h>

#include <gtest/gtest.h>

#include <faultplan/FaultPlan.h>
#include <winapi/Kernel32.h>

#include <testkit/TempFolder.h>

using namespace winapi;

namespace {

using faultplan::Service;
using faultplan::SystemCall;

class PlatformFaultPlan : public ::testing::Test {
protected:
    void SetUp() override {
        WriteContents(path, "0123456789");
        file = OpenData();
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
    }
    // Disarming comes first so that a rule left over from a test cannot reach the CloseHandle
    // below. It also ends the plan of tests that arm it without a Scope.
    void TearDown() override {
        faultplan::Disarm();
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }

    HANDLE OpenData() {
        return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }
    // Moving by zero from the current position reports the pointer without changing it. It is
    // itself a SetFilePointer call, so an armed plan counts it and a waiting rule could hit it.
    DWORD Position() { return SetFilePointer(file, 0, nullptr, FILE_CURRENT); }

    TempFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in declaration
    // order.
    const std::string path = folder.Path("data.bin");
    HANDLE file = INVALID_HANDLE_VALUE;
};

// F_GETFD fails with EBADF for a number that is not open; another failure still counts as open.
bool IsOpenDescriptor(int fd) {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Each service fails on the planned call with the planned number, without doing its work.
TEST_F(PlatformFaultPlan, PlannedCallFailsWithoutTakingEffect) {
    char buffer[4] = {};
    DWORD count = 0;
    const std::string created = folder.Path("created.bin");
    const std::string victim = folder.Path("victim.bin");
    FILETIME time{};
    struct Case {
        Service service;
        std::function<bool()> call;          // True when the call reports failure.
        std::function<bool()> tookNoEffect;  // Empty where the work leaves no trace.
    };
    const Case cases[] = {
        {Service::CreateFile,
         [&] {
             const HANDLE handle =
                 CreateFileA(created.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
             if (handle == INVALID_HANDLE_VALUE) return true;
             CloseHandle(handle);
             return false;
         },
         [&] { return !std::filesystem::exists(created); }},
        {Service::ReadFile, [&] { return !ReadFile(file, buffer, 4, &count, nullptr); },
         [&] { return count == 0 && Position() == 0; }},
        {Service::WriteFile, [&] { return !WriteFile(file, "abcd", 4, &count, nullptr); },
         [&] { return count == 0 && ReadContents(path) == "0123456789"; }},
        {Service::SetFilePointer,
         [&] { return SetFilePointer(file, 5, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER; },
         [&] { return Position() == 0; }},
        {Service::GetFileSize, [&] { return GetFileSize(file, nullptr) == INVALID_FILE_SIZE; }, {}},
        {Service::SetEndOfFile, [&] { return !SetEndOfFile(file); },
         [&] { return ReadContents(path) == "0123456789"; }},
        {Service::FlushFileBuffers, [&] { return !FlushFileBuffers(file); }, {}},
        {Service::GetFileAttributes,
         [&] { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
         {}},
        {Service::CopyFile, [&] { return !CopyFileA(path.c_str(), created.c_str(), TRUE); },
         [&] { return !std::filesystem::exists(created); }},
        {Service::DeleteFile, [&] { return !DeleteFileA(victim.c_str()); },
         [&] { return std::filesystem::exists(victim); }},
        {Service::GetFileTime, [&] { return !GetFileTime(file, &time, &time, &time); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.service));
        WriteContents(path, "0123456789");
        WriteContents(victim, "v");
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(c.service, 1, ERROR_DISK_FULL));
        EXPECT_TRUE(c.call());
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        EXPECT_EQ(faultplan::Calls(c.service), 1u);
        if (c.tookNoEffect) {
            EXPECT_TRUE(c.tookNoEffect());
        }
        EXPECT_FALSE(c.call()) << "the rule is used up";
        std::filesystem::remove(created);
    }
}

// Whether the service or close(2) under it fails.
TEST_F(PlatformFaultPlan, FailedCloseStillReleasesTheDescriptor) {
    const std::function<bool()> rules[] = {
        [] { return faultplan::FailCall(Service::CloseHandle, 1, ERROR_IO_DEVICE); },
        [] { return faultplan::FailCall(SystemCall::Close, 1, EIO); }};
    for (const auto &rule : rules) {
        faultplan::Scope plan;
        if (file == INVALID_HANDLE_VALUE) file = OpenData();
        ASSERT_TRUE(rule());
        const int fd = DescriptorFromHandle(file);
        EXPECT_FALSE(CloseHandle(file));
        EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE);
        EXPECT_FALSE(IsOpenDescriptor(fd));
        file = INVALID_HANDLE_VALUE;
    }
}

TEST_F(PlatformFaultPlan, ShortenedReadMovesAtMostTheLimit) {
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::ShortenCall(Service::ReadFile, 1, 3));
    char buffer[10] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, 10, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "012");
    EXPECT_EQ(Position(), 3u);
    ASSERT_TRUE(ReadFile(file, buffer, 10, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "3456789");
}

TEST_F(PlatformFaultPlan, ShortenedWriteWritesOnlyTheLimit) {
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::ShortenCall(Service::WriteFile, 1, 2));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "abcd", 4, &written, nullptr));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(ReadContents(path), "ab23456789");
    ASSERT_TRUE(WriteFile(file, "cd", 2, &written, nullptr));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(ReadContents(path), "abcd456789");
}

TEST_F(PlatformFaultPlan, SeveralRulesWaitTogether) {
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 3, ERROR_DISK_FULL));
    ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_WRITE_PROTECT));
    ASSERT_TRUE(faultplan::ShortenCall(Service::WriteFile, 2, 1));
    ASSERT_TRUE(faultplan::FailCall(Service::GetFileSize, 1, ERROR_BUSY));
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(file, "ab", 2, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
    EXPECT_TRUE(WriteFile(file, "ab", 2, &written, nullptr));
    EXPECT_EQ(written, 1u);
    EXPECT_FALSE(WriteFile(file, "ab", 2, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_TRUE(WriteFile(file, "ab", 2, &written, nullptr));
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_EQ(faultplan::Calls(Service::WriteFile), 4u);
    EXPECT_EQ(faultplan::Calls(Service::GetFileSize), 1u);
    EXPECT_EQ(ReadContents(path), "aab3456789");
}

// The first rule set for a call wins; the call then uses up every rule set for it.
TEST_F(PlatformFaultPlan, FirstRuleForACallWins) {
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::ShortenCall(Service::ReadFile, 1, 1));
    ASSERT_TRUE(faultplan::FailCall(Service::ReadFile, 1, ERROR_BUSY));
    char buffer[4];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(read, 1u);
    EXPECT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(read, 4u);
}

TEST_F(PlatformFaultPlan, CountsStartAtArmAndCoverEveryService) {
    char buffer[4];
    DWORD count = 0;
    ReadFile(file, buffer, 4, &count, nullptr);
    faultplan::Arm();
    EXPECT_EQ(faultplan::Calls(Service::ReadFile), 0u);
    ReadFile(file, buffer, 4, &count, nullptr);
    WriteFile(file, "x", 1, &count, nullptr);
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    GetFileSize(file, nullptr);
    SetEndOfFile(file);
    AllocateFileRange(file, 0, 1);
    FlushFileBuffers(file);
    const HANDLE memory = CreateMemoryFile();
    const HANDLE second = OpenData();
    CloseHandle(second);
    const std::string copy = folder.Path("copy.bin");
    GetFileAttributesA(path.c_str());
    CopyFileA(path.c_str(), copy.c_str(), TRUE);
    DeleteFileA(copy.c_str());
    FILETIME time{};
    GetFileTime(file, nullptr, nullptr, &time);
    for (int i = 0; i < static_cast<int>(Service::Count); ++i) {
        EXPECT_EQ(faultplan::Calls(static_cast<Service>(i)), 1u) << "service " << i;
    }
    faultplan::Arm();
    EXPECT_EQ(faultplan::Calls(Service::ReadFile), 0u);
    CloseHandle(memory);
}

TEST_F(PlatformFaultPlan, DisarmForgetsRulesAndCounts) {
    faultplan::Arm();
    ASSERT_TRUE(faultplan::FailCall(Service::GetFileSize, 1, ERROR_BUSY));
    faultplan::Disarm();
    EXPECT_EQ(GetFileSize(file, nullptr), 10u);
    EXPECT_EQ(faultplan::Calls(Service::GetFileSize), 0u);
    faultplan::Arm();
    EXPECT_EQ(GetFileSize(file, nullptr), 10u);
}

TEST_F(PlatformFaultPlan, RuleArmsADisarmedPlan) {
    ASSERT_TRUE(faultplan::FailCall(Service::GetFileSize, 1, ERROR_BUSY));
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_EQ(faultplan::Calls(Service::GetFileSize), 1u);
}

TEST_F(PlatformFaultPlan, RulesItCannotHoldAreRefused) {
    faultplan::Scope plan;
    EXPECT_FALSE(faultplan::ShortenCall(Service::GetFileSize, 1, 1));
    EXPECT_FALSE(faultplan::ShortenCall(SystemCall::Seek, 1, 1));
    EXPECT_FALSE(faultplan::FailCall(Service::ReadFile, 0, ERROR_BUSY));
    EXPECT_FALSE(faultplan::FailCall(SystemCall::Read, 1, 0));
    EXPECT_FALSE(faultplan::FailCall(Service::Count, 1, ERROR_BUSY));
    EXPECT_FALSE(faultplan::FailCall(SystemCall::Count, 1, EIO));
    for (DWORD nth = 1; nth <= faultplan::kMostRules; ++nth)
        ASSERT_TRUE(faultplan::FailCall(Service::CloseHandle, nth, ERROR_IO_DEVICE)) << nth;
    EXPECT_FALSE(faultplan::FailCall(Service::GetFileSize, 1, ERROR_BUSY));
    EXPECT_EQ(GetFileSize(file, nullptr), 10u) << "no rule of the refused ones applies";
    char buffer[4];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(read, 4u);
}

// A system call failed by the plan reaches the service as the system's own failure would: its
// errno becomes the Windows number that the service reports.
TEST_F(PlatformFaultPlan, FailedSystemCallsReportTheirErrnoAsWindowsNumbers) {
    char buffer[4] = {};
    DWORD count = 0;
    const std::string created = folder.Path("created.bin");
    FILETIME time{};
    struct Case {
        SystemCall call;
        int error;
        std::function<bool()> fails;
        DWORD expected;
    };
    const auto create = [&] {
        const HANDLE handle =
            CreateFileA(created.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return true;
        CloseHandle(handle);
        return false;
    };
    const Case cases[] = {
        {SystemCall::Open, EMFILE, create, ERROR_TOO_MANY_OPEN_FILES},
        {SystemCall::Open, ENOENT, create, ERROR_FILE_NOT_FOUND},
        {SystemCall::Lock, EWOULDBLOCK, create, ERROR_SHARING_VIOLATION},
        {SystemCall::Read, EIO, [&] { return !ReadFile(file, buffer, 4, &count, nullptr); },
         ERROR_IO_DEVICE},
        {SystemCall::Write, ENOSPC, [&] { return !WriteFile(file, "ab", 2, &count, nullptr); },
         ERROR_DISK_FULL},
        {SystemCall::Write, EFBIG, [&] { return !WriteFile(file, "ab", 2, &count, nullptr); },
         ERROR_FILE_TOO_LARGE},
        {SystemCall::Write, EBADF, [&] { return !WriteFile(file, "ab", 2, &count, nullptr); },
         ERROR_INVALID_HANDLE},
        {SystemCall::Seek, EINVAL,
         [&] { return SetFilePointer(file, 2, nullptr, FILE_CURRENT) == INVALID_SET_FILE_POINTER; },
         ERROR_INVALID_PARAMETER},
        // The move itself refused: the offset lies beyond the largest file of the file system.
        {SystemCall::Seek, EINVAL,
         [&] { return SetFilePointer(file, 2, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER; },
         ERROR_FILE_TOO_LARGE},
        {SystemCall::Stat, EIO, [&] { return GetFileSize(file, nullptr) == INVALID_FILE_SIZE; },
         ERROR_IO_DEVICE},
        {SystemCall::StatPath, ENOENT,
         [&] { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
         ERROR_FILE_NOT_FOUND},
        {SystemCall::StatPath, EACCES,
         [&] { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
         ERROR_ACCESS_DENIED},
        {SystemCall::StatTimes, EIO, [&] { return !GetFileTime(file, &time, &time, &time); },
         ERROR_IO_DEVICE},
        {SystemCall::Truncate, EROFS, [&] { return !SetEndOfFile(file); }, ERROR_WRITE_PROTECT},
        {SystemCall::Sync, EIO, [&] { return !FlushFileBuffers(file); }, ERROR_IO_DEVICE},
        {SystemCall::Sync, ENOTSUP, [&] { return !FlushFileBuffers(file); }, ERROR_GEN_FAILURE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "system call " << static_cast<int>(c.call) << ", errno " << c.error);
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(c.call, 1, c.error));
        EXPECT_TRUE(c.fails());
        EXPECT_EQ(GetLastError(), c.expected);
        EXPECT_EQ(faultplan::Calls(c.call), 1u);
        EXPECT_FALSE(c.fails()) << "the rule is used up";
        std::filesystem::remove(created);
    }
}

// Each retrying service makes an interrupted system call again and succeeds.
TEST_F(PlatformFaultPlan, InterruptedSystemCallsAreMadeAgain) {
    char buffer[4] = {};
    DWORD count = 0;
    const struct {
        SystemCall call;
        std::function<bool()> succeeds;
    } cases[] = {
        {SystemCall::Open,
         [&] {
             const HANDLE second = OpenData();
             return second != INVALID_HANDLE_VALUE && CloseHandle(second);
         }},
        {SystemCall::Lock,
         [&] {
             const HANDLE second = OpenData();
             return second != INVALID_HANDLE_VALUE && CloseHandle(second);
         }},
        {SystemCall::Read,
         [&] { return ReadFile(file, buffer, 4, &count, nullptr) && count == 4; }},
        {SystemCall::Write,
         [&] { return WriteFile(file, "ab", 2, &count, nullptr) && count == 2; }},
        {SystemCall::Truncate, [&] { return SetEndOfFile(file) != FALSE; }},
        {SystemCall::Sync, [&] { return FlushFileBuffers(file) != FALSE; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.call));
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::FailCall(c.call, 1, EINTR));
        EXPECT_TRUE(c.succeeds());
        EXPECT_EQ(faultplan::Calls(c.call), 2u);
    }
}

// A write(2) cut short is followed by another for the rest; when that one fails, WriteFile
// reports the bytes written before the failure.
TEST_F(PlatformFaultPlan, AWriteCutShortIsCarriedOnOrReportsWhatItWrote) {
    const struct {
        int secondError;  // 0: the second write(2) succeeds
        BOOL result;
        DWORD written;
        const char *contents;
    } cases[] = {{0, TRUE, 6, "abcdef6789"}, {ENOSPC, FALSE, 3, "abc3456789"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.secondError);
        WriteContents(path, "0123456789");
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        faultplan::Scope plan;
        ASSERT_TRUE(faultplan::ShortenCall(SystemCall::Write, 1, 3));
        if (c.secondError != 0) {
            ASSERT_TRUE(faultplan::FailCall(SystemCall::Write, 2, c.secondError));
        }
        DWORD written = 0;
        EXPECT_EQ(WriteFile(file, "abcdef", 6, &written, nullptr), c.result);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(faultplan::Calls(SystemCall::Write), 2u);
        EXPECT_EQ(ReadContents(path), c.contents);
        EXPECT_EQ(Position(), c.written);
    }
}

}  // namespace
