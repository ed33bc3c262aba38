/*
 * Checks the tick counter, sleeping and the version query. Time checks compare differences of
 * 32-bit counters, and version checks fill the structure beforehand to show which fields were
 * written.
 */
#include <cstring>
#include <ctime>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

using namespace winapi;

namespace {

DWORD MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits and then cut to 32, so the value wraps to 0 after about 49.7 days, as
    // the tick count does.
    return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

TEST(PlatformSystem, TickCountIsTheMonotonicClockInMilliseconds) {
    const DWORD before = MonotonicMilliseconds();
    const DWORD ticks = GetTickCount();
    const DWORD after = MonotonicMilliseconds();
    // Unsigned subtraction survives a wrap: from 0xFFFFFFFE to 1 is 3. Ticks earlier than the
    // first reading would give a huge difference and fail.
    EXPECT_LE(static_cast<DWORD>(ticks - before), static_cast<DWORD>(after - before));
}

TEST(PlatformSystem, SleepWaitsAtLeastTheTimeAsked) {
    const DWORD start = GetTickCount();
    Sleep(20);
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - start), 20u);
    Sleep(0);
}

TEST(PlatformSystem, VersionIsTheWidePlatform) {
    OSVERSIONINFOA info;
    // The pattern makes a field that was left unwritten fail its check.
    std::memset(&info, 0x55, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GE(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.szCSDVersion[0], '\0');
    EXPECT_EQ(info.dwOSVersionInfoSize, 148u);
}

TEST(PlatformSystem, VersionTakesTheExtendedStructure) {
    struct Extended {
        OSVERSIONINFOA basic;
        WORD servicePackMajor, servicePackMinor, suiteMask;
        BYTE productType, reserved;
    } info;
    // The 148 bytes of the basic structure, three words and two bytes. The stated size selects
    // this form, so padding would break the call.
    static_assert(sizeof info == 156);
    std::memset(&info, 0x55, sizeof info);
    info.basic.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info.basic));
    EXPECT_EQ(info.basic.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.servicePackMajor, 0);
    EXPECT_EQ(info.suiteMask, 0);
    EXPECT_EQ(info.productType, 1);
}

TEST(PlatformSystem, VersionRefusesOtherSizes) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The structure began zeroed, so this shows that a refused call left the field alone.
    EXPECT_EQ(info.dwPlatformId, 0u);
    EXPECT_FALSE(GetVersionExA(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
