// GetTimeStamp: the bound file's times as the file system keeps them, in local time.
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSystemTest.h"

namespace {

// 2001-09-09 01:46:40.123 and 02:46:40.500 UTC, a Sunday.
constexpr timespec kLastWrite = {1000000000, 123456789};
// The two times lie an hour apart and differ in their fractions, so a call that swapped them would
// fail both comparisons.
constexpr timespec kLastAccess = {1000003600, 500000000};

// The members stand in SYSTEMTIME's order, with the weekday between month and day. In {2001, 9, 0,
// 9, 4, 46, 40, 123} the 0 is Sunday and the second 9 is the day of the month.
struct Fields {
    int year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

::testing::AssertionResult Holds(const SYSTEMTIME &time, const Fields &expected) {
    const Fields actual = {time.wYear, time.wMonth,  time.wDayOfWeek, time.wDay,
                           time.wHour, time.wMinute, time.wSecond,    time.wMilliseconds};
    // Eight ints leave no padding between them, so comparing the raw bytes compares exactly the
    // fields.
    if (std::memcmp(&actual, &expected, sizeof actual) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.year << "-" << actual.month << "-" << actual.day << " " << actual.hour << ":"
           << actual.minute << ":" << actual.second << "." << actual.milliseconds << " weekday "
           << actual.dayOfWeek;
}

// A SYSTEMTIME that no conversion produces.
SYSTEMTIME Untouched() {
    SYSTEMTIME time;
    // Each 16-bit field becomes 0xEEEE, which is 61166 and so out of range for a month, a day or
    // an hour.
    std::memset(&time, 0xEE, sizeof time);
    return time;
}

bool IsUntouched(const SYSTEMTIME &time) {
    const SYSTEMTIME untouched = Untouched();
    // All bytes count, so a structure that was filled only in part is already seen as touched.
    return std::memcmp(&time, &untouched, sizeof time) == 0;
}

// Local time is three hours ahead of UTC; the POSIX rule needs no time zone database.
class EngineFileSystemTimeStamp : public EngineFileSystem {
protected:
    void SetUp() override {
        EngineFileSystem::SetUp();
        const char *zone = std::getenv("TZ");
        // The value is copied because the setenv that follows may invalidate the pointer getenv
        // returned.
        if (zone != nullptr) m_previousZone = zone;
        // A POSIX offset is what must be added to local time to reach UTC, so -3 means ahead of
        // it: 01:46:40 UTC reads 04:46:40 here.
        setenv("TZ", "XYZ-3", 1);
        m_path = MakeFile("data.bin", PatternBytes(100));
        const timespec times[2] = {kLastAccess, kLastWrite};
        // The times are set after MakeFile has written the content, since a write would replace
        // the modification time. utimensat takes the access time first, then the modification
        // time.
        ASSERT_EQ(utimensat(AT_FDCWD, m_path.c_str(), times, 0), 0);
        InitializeAndOpen(m_file, m_path);
    }
    void TearDown() override {
        m_file.Close();
        if (m_previousZone) {
            setenv("TZ", m_previousZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps the zone it last read, so the restored variable is read again before
        // other tests run.
        tzset();
        EngineFileSystem::TearDown();
    }

    std::string m_path;
    // Empty when TZ was not set at all. A TZ set to an empty string is a different state and is
    // restored as such.
    std::optional<std::string> m_previousZone;
};

TEST_F(EngineFileSystemTimeStamp, ModificationAndAccessInLocalTime) {
    SYSTEMTIME creation = Untouched(), modification = Untouched(), access = Untouched();
    ASSERT_EQ(m_file.GetTimeStamp(&creation, &modification, &access), 0);
    EXPECT_TRUE(Clean(m_file));
    // The milliseconds are cut, not rounded: 123456789 ns gives 123.
    EXPECT_TRUE(Holds(modification, {2001, 9, 0, 9, 4, 46, 40, 123}));
    EXPECT_TRUE(Holds(access, {2001, 9, 0, 9, 5, 46, 40, 500}));
    // utimensat cannot set a creation time, so no exact value is expected. The checks ask that the
    // structure was written and holds a plausible month.
    EXPECT_FALSE(IsUntouched(creation));
    EXPECT_GE(creation.wMonth, 1);
    EXPECT_LE(creation.wMonth, 12);
}

TEST_F(EngineFileSystemTimeStamp, OnlyTheAskedTimesAreFilled) {
    const struct {
        const char *name;
        bool creation, modification, access;
    } cases[] = {
        {"last access only", false, false, true},
        {"modification only", false, true, false},
        {"creation and access", true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SYSTEMTIME creation = Untouched(), modification = Untouched(), access = Untouched();
        // An output that is not asked for is passed as null, while its structure stays at hand to
        // be checked afterwards.
        ASSERT_EQ(m_file.GetTimeStamp(c.creation ? &creation : nullptr,
                                      c.modification ? &modification : nullptr,
                                      c.access ? &access : nullptr),
                  0);
        EXPECT_EQ(IsUntouched(creation), !c.creation);
        EXPECT_EQ(IsUntouched(modification), !c.modification);
        EXPECT_EQ(IsUntouched(access), !c.access);
        if (c.access) {
            EXPECT_TRUE(Holds(access, {2001, 9, 0, 9, 5, 46, 40, 500}));
        }
    }
}

TEST_F(EngineFileSystemTimeStamp, BytesInTheWindowAreNotFlushedFirst) {
    const unsigned char byte = 0x42;
    ASSERT_EQ(m_file.PutByte(&byte, 1, 0), 1);
    SYSTEMTIME modification = Untouched();
    // Had the call written the byte out first, the file system would have set the modification
    // time to the present and the comparison would fail.
    ASSERT_EQ(m_file.GetTimeStamp(nullptr, &modification, nullptr), 0);
    EXPECT_TRUE(Holds(modification, {2001, 9, 0, 9, 4, 46, 40, 123}));
}

TEST_F(EngineFileSystemTimeStamp, NeedsABoundFileAndAnOutput) {
    SYSTEMTIME time = Untouched();
    // On an open file, three null outputs give the same failure and error as an object with no
    // file bound.
    EXPECT_TRUE(FailedWith(m_file, m_file.GetTimeStamp(nullptr, nullptr, nullptr),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE));
    ASSERT_EQ(m_file.Close(), 0);
    EXPECT_TRUE(FailedWith(m_file, m_file.GetTimeStamp(&time, &time, &time), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_HANDLE));
    Tresk fresh;
    EXPECT_TRUE(FailedWith(fresh, fresh.GetTimeStamp(&time, nullptr, nullptr), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_HANDLE));
    // One structure went through the failing calls on the closed and on the fresh object, so this
    // covers both.
    EXPECT_TRUE(IsUntouched(time));
}

TEST_F(EngineFileSystemTimeStamp, FailureToReadTheTimes) {
    SYSTEMTIME time = Untouched();
    faultplan::Scope plan;
    ASSERT_TRUE(faultplan::FailCall(Service::GetFileTime, 1, ERROR_IO_DEVICE));
    EXPECT_TRUE(FailedWith(m_file, m_file.GetTimeStamp(&time, &time, &time), ZVX_FAILURE_STAT,
                           ERROR_IO_DEVICE));
    EXPECT_TRUE(IsUntouched(time));
    // The same object serves again while the plan is still in scope: the planned error hit a
    // single call, and the success clears the recorded failure.
    EXPECT_EQ(m_file.GetTimeStamp(nullptr, &time, nullptr), 0);
    EXPECT_TRUE(Clean(m_file));
}

// tmpfs keeps a modification time from which the calendar conversion fails (2^63 ticks and
// more); the test needs one at /dev/shm.
TEST_F(EngineFileSystemTimeStamp, AFailedConversionFailsTheCallAndTheOthersAreStillMade) {
    // 2^63 ticks of 100 ns from 1601 are 922337203685.47 s. Less the 11644473600 s between 1601
    // and 1970 that leaves 910692730085.47, so this is the first whole second beyond.
    constexpr timespec kBeyondCalendar = {910692730086, 0};
    char path[] = "/dev/shm/tresk-test-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) GTEST_SKIP() << "no /dev/shm";
    const timespec times[2] = {kLastAccess, kBeyondCalendar};
    struct stat status {};
    // The time is read back because a file system may accept the call and still store a clamped
    // value.
    const bool kept = futimens(fd, times) == 0 && fstat(fd, &status) == 0 &&
                      status.st_mtim.tv_sec == kBeyondCalendar.tv_sec;
    close(fd);
    if (!kept) {
        unlink(path);
        GTEST_SKIP() << "the file system does not keep such times";
    }
    Tresk file;
    InitializeAndOpen(file, path);
    SYSTEMTIME modification = Untouched(), access = Untouched();
    // The checks from here on are expectations, not assertions, so a failing one does not keep the
    // test from reaching unlink.
    EXPECT_TRUE(FailedWith(file, file.GetTimeStamp(nullptr, &modification, nullptr),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(file, file.GetTimeStamp(nullptr, &modification, &access),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER))
        << "a later conversion that succeeds does not hide the failure";
    EXPECT_TRUE(Holds(access, {2001, 9, 0, 9, 5, 46, 40, 500}));
    file.Close();
    unlink(path);
}

}  // namespace
