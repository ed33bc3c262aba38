/*
 * Checks the file time calls of the winapi layer against fixed values and the system's own clock.
 * One fixture makes a file with known access and write times and opens it for GetFileTime; another
 * switches TZ for the zone conversions and puts it back afterwards. Expected values are 64-bit
 * counts of 100 ns ticks since 1601, which Ticks and FileTime translate from and to the two halves
 * of a FILETIME. Failing calls are checked by their last error as well as by their result.
 */
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

#include <testkit/TempFolder.h>

using namespace winapi;

namespace {

constexpr timespec kLastWrite = {1000000000, 123456789};  // 2001-09-09 01:46:40 UTC
constexpr timespec kLastAccess = {1000003600, 500000000};
// (1000000000 + 11644473600) s * 10^7 gives 126444736000000000, and 123456789 ns adds 1234567
// ticks; the last 89 ns are dropped.
constexpr std::uint64_t kLastWriteTicks = 126444736001234567;
constexpr std::uint64_t kLastAccessTicks = 126444772005000000;
constexpr std::uint64_t kTicksPerHour = 36000000000;

std::uint64_t Ticks(const FILETIME &time) {
    // The cast must come before the shift: a 32-bit DWORD cannot be shifted by 32.
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

FILETIME FileTime(std::uint64_t ticks) {
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

class PlatformFileTime : public ::testing::Test {
protected:
    // The contents go in first, because a later write would replace the modification time that
    // utimensat sets. Its array takes the access time before the modification time.
    void SetUp() override {
        WriteContents(path, "x");
        const timespec times[2] = {kLastAccess, kLastWrite};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
    }
    void TearDown() override { CloseHandle(file); }

    // Declared before path, which is built from it, and destroyed only after TearDown has closed
    // the handle.
    TempFolder folder;
    const std::string path = folder.Path("data.bin");
    // TearDown runs even when SetUp stops at a failed assertion, so the handle needs a defined
    // value from the start.
    HANDLE file = INVALID_HANDLE_VALUE;
};

TEST_F(PlatformFileTime, LastWriteAndLastAccessAreTheFilesTimes) {
    FILETIME creation{}, lastAccess{}, lastWrite{};
    ASSERT_TRUE(GetFileTime(file, &creation, &lastAccess, &lastWrite));
    EXPECT_EQ(Ticks(lastWrite), kLastWriteTicks);
    EXPECT_EQ(Ticks(lastAccess), kLastAccessTicks);
}

// The file was made moments ago and its modification time set to 2001 afterwards.
TEST_F(PlatformFileTime, CreationIsTheBirthTimeWhereTheFileSystemKeepsOne) {
    struct statx status;
    ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status), 0);
    FILETIME creation{};
    ASSERT_TRUE(GetFileTime(file, &creation, nullptr, nullptr));
    // Without a birth time in the answer, creation is expected to equal the last write time.
    if ((status.stx_mask & STATX_BTIME) == 0) {
        EXPECT_EQ(Ticks(creation), kLastWriteTicks);
        return;
    }
    // 11644473600 is the number of seconds from 1601 to 1970. time() drops the fraction, so a file
    // made at 100.7 s is newer than a now of 100; the upper bound allows one second for this, the
    // lower one a minute for the test to get here.
    const auto now = static_cast<std::uint64_t>(std::time(nullptr) + 11644473600) * 10000000;
    EXPECT_LE(Ticks(creation), now + 10000000);
    EXPECT_GE(Ticks(creation), now - 60 * 10000000ull);
}

TEST_F(PlatformFileTime, EveryOutputIsOptional) {
    FILETIME lastWrite{};
    EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, nullptr));
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &lastWrite));
    EXPECT_EQ(Ticks(lastWrite), kLastWriteTicks);
}

TEST_F(PlatformFileTime, HandlesThatHoldNoOpenFileFail) {
    // Closing the duplicate leaves a number that was a valid descriptor a moment ago and is now
    // free. Nothing may open a file before the loop ends, or the number could be in use again.
    const int fd = dup(DescriptorFromHandle(file));
    ASSERT_GE(fd, 0);
    close(fd);
    FILETIME time{};
    for (HANDLE handle : {INVALID_HANDLE_VALUE, HandleFromDescriptor(fd)}) {
        // Cleared so that the error of the first handle cannot pass for that of the second.
        SetLastError(0);
        EXPECT_FALSE(GetFileTime(handle, &time, &time, &time));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

// tmpfs keeps times far outside the range of other file systems; the test needs one at /dev/shm.
TEST(PlatformFileTimeRange, TimesBefore1601AreNotFileTimes) {
    char path[] = "/dev/shm/platform-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) GTEST_SKIP() << "no /dev/shm";
    // The open descriptor keeps the nameless file alive until close, so no path below has to
    // remove it.
    unlink(path);
    // -11644473601 is one second before 1601-01-01, the zero of FILETIME; the access time is left
    // alone.
    const timespec times[2] = {{0, UTIME_OMIT}, {-11644473601, 0}};
    struct stat status {};
    // A file system may accept the time yet store a clamped one, so it is read back before the
    // test relies on it.
    if (futimens(fd, times) != 0 || fstat(fd, &status) != 0 ||
        status.st_mtim.tv_sec != times[1].tv_sec) {
        close(fd);
        GTEST_SKIP() << "the file system does not keep times before 1601";
    }
    FILETIME time{};
    EXPECT_FALSE(GetFileTime(HandleFromDescriptor(fd), nullptr, nullptr, &time));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    close(fd);
}

TEST(PlatformFileTimeToSystemTime, CalendarFieldsWithMillisecondsAndWeekday) {
    // Weekdays count from Sunday as 0. Ticks below a millisecond are cut, not rounded:
    // 133801631999999999 is one tick before 2025 and still gives 23:59:59.999.
    const struct {
        std::uint64_t ticks;
        SYSTEMTIME expected;  // year, month, day of week, day, hour, minute, second, ms
    } cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {116444736000000000, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {125963012967890000, {2000, 2, 2, 29, 12, 34, 56, 789}},
        {kLastWriteTicks, {2001, 9, 0, 9, 1, 46, 40, 123}},
        {133801631999999999, {2024, 12, 2, 31, 23, 59, 59, 999}},
        {0x7FFFFFFFFFFFFFFF, {30828, 9, 4, 14, 2, 48, 5, 477}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ticks);
        const FILETIME time = FileTime(c.ticks);
        SYSTEMTIME fields{};
        ASSERT_TRUE(FileTimeToSystemTime(&time, &fields));
        EXPECT_EQ(fields.wYear, c.expected.wYear);
        EXPECT_EQ(fields.wMonth, c.expected.wMonth);
        EXPECT_EQ(fields.wDayOfWeek, c.expected.wDayOfWeek);
        EXPECT_EQ(fields.wDay, c.expected.wDay);
        EXPECT_EQ(fields.wHour, c.expected.wHour);
        EXPECT_EQ(fields.wMinute, c.expected.wMinute);
        EXPECT_EQ(fields.wSecond, c.expected.wSecond);
        EXPECT_EQ(fields.wMilliseconds, c.expected.wMilliseconds);
    }
}

TEST(PlatformFileTimeToSystemTime, TimesFromTwoToTheSixtyThirdAndNullsFail) {
    // One tick more than 0x7FFFFFFFFFFFFFFF, which still converts in the table above.
    const FILETIME beyond = FileTime(0x8000000000000000);
    SYSTEMTIME fields{};
    EXPECT_FALSE(FileTimeToSystemTime(&beyond, &fields));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &fields));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(FileTimeToSystemTime(&beyond, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Sets TZ for one test; POSIX rules need no time zone database.
class PlatformLocalFileTime : public ::testing::Test {
protected:
    void TearDown() override {
        if (previous) {
            setenv("TZ", previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library caches the zone, so it has to read the restored TZ again.
        tzset();
    }
    // Changes only the environment; the calls under test have to notice the new TZ by themselves.
    void UseZone(const char *zone) { setenv("TZ", zone, 1); }

    // Copied while the fixture is built, before a test calls UseZone, since setenv may invalidate
    // the pointer from getenv.
    std::optional<std::string> previous =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(PlatformLocalFileTime, OffsetOfTheZoneAtThatInstant) {
    constexpr std::uint64_t kJanuary = 133485408000000000;  // 2024-01-01 00:00 UTC
    constexpr std::uint64_t kJuly = 133642656000000000;     // 2024-07-01 00:00 UTC
    // POSIX offsets count westwards, so "XYZ-3" is three hours ahead of UTC. The EST5EDT rows
    // share one zone but differ by an hour, which shows that the offset is taken at the converted
    // instant and not at the present one.
    const struct {
        const char *zone;
        std::uint64_t utc;
        std::uint64_t local;
    } cases[] = {
        {"UTC0", kJanuary, kJanuary},
        {"XYZ-3", kJanuary, kJanuary + 3 * kTicksPerHour},
        {"EST5EDT,M3.2.0,M11.1.0", kJanuary, kJanuary - 5 * kTicksPerHour},
        {"EST5EDT,M3.2.0,M11.1.0", kJuly, kJuly - 4 * kTicksPerHour},
        {"XYZ-5:30", kLastWriteTicks, kLastWriteTicks + 11 * kTicksPerHour / 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        UseZone(c.zone);
        const FILETIME utc = FileTime(c.utc);
        FILETIME local{};
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        EXPECT_EQ(Ticks(local), c.local);
    }
}

TEST_F(PlatformLocalFileTime, ResultsOutsideTheRangeAndNullsFail) {
    UseZone("EST5");
    // Five hours before tick 0 lies before 1601, where no FILETIME exists.
    const FILETIME first = FileTime(0);
    FILETIME local{};
    EXPECT_FALSE(FileTimeToLocalFileTime(&first, &local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(FileTimeToLocalFileTime(&first, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace

TEST_F(PlatformLocalFileTime, LocalTimeIsTheWallClockOfTheZone) {
    UseZone("XYZ-5:30");
    // The precise clock: time() may lag it by a tick, across a second's boundary.
    const auto seconds = [] {
        timespec clock{};
        clock_gettime(CLOCK_REALTIME, &clock);
        return clock.tv_sec;
    };
    const std::time_t before = seconds();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::time_t after = seconds();
    std::tm fields{};
    fields.tm_year = now.wYear - 1900;
    fields.tm_mon = now.wMonth - 1;
    fields.tm_mday = now.wDay;
    fields.tm_hour = now.wHour;
    fields.tm_min = now.wMinute;
    fields.tm_sec = now.wSecond;
    // timegm reads the local fields as if they were UTC, so taking off the zone's 5:30, 19800 s,
    // gives the real instant, which must lie between the two clock readings.
    const std::time_t utc = timegm(&fields) - (5 * 3600 + 1800);
    EXPECT_GE(utc, before);
    EXPECT_LE(utc, after);
    // timegm has filled in tm_wday from the date, which makes it an independent check.
    EXPECT_EQ(now.wDayOfWeek, fields.tm_wday);
    EXPECT_LT(now.wMilliseconds, 1000);
    GetLocalTime(nullptr);
}
