/*
 * Pins how errno values turn into Windows error numbers, how a failed lock attempt is translated,
 * and that the last error is kept per thread. EWOULDBLOCK shows why locks have their own function:
 * the general table gives 31, the lock function a sharing violation.
 */
#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"

using namespace winapi;

TEST(PlatformErrors, ErrnoValuesBecomeWindowsNumbers) {
    struct Case {
        int error;
        DWORD expected;
    };
    const Case cases[] = {
        {ENOENT, 2},  {ENOTDIR, 3},      {EACCES, 5},      {EPERM, 5},    {EISDIR, 5},
        {EBADF, 6},   {ENOMEM, 8},       {EMFILE, 4},      {ENFILE, 4},   {EROFS, 19},
        {EXDEV, 17},  {EEXIST, 80},      {EINVAL, 87},     {ENOSPC, 112}, {ENAMETOOLONG, 206},
        {EFBIG, 223}, {EBUSY, 170},      {ENOTEMPTY, 145}, {EIO, 1117},   {ELOOP, 31},
        {ESPIPE, 31}, {EWOULDBLOCK, 31}, {0, 31},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(winapi::WindowsErrorFromErrno(c.error), c.expected) << "errno " << c.error;
    }
}

TEST(PlatformErrors, HeldLockIsSharingViolation) {
    EXPECT_EQ(winapi::WindowsErrorFromLockErrno(EWOULDBLOCK), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(winapi::WindowsErrorFromLockErrno(EBADF), ERROR_INVALID_HANDLE);
}

TEST(PlatformErrors, LastErrorBelongsToTheThread) {
    SetLastError(ERROR_DISK_FULL);
    // Starts at 1 so that the ERROR_SUCCESS expected below can only come from the new thread's own
    // GetLastError.
    DWORD seenByOtherThread = 1;
    std::thread other([&] {
        seenByOtherThread = GetLastError();
        SetLastError(ERROR_BUSY);
    });
    other.join();
    EXPECT_EQ(seenByOtherThread, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
}
