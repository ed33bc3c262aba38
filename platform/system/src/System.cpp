// Clock, sleeping and the platform's version.
#include <cerrno>
#include <cstring>
#include <ctime>

#include <sched.h>

#include <winapi/Kernel32.h>

namespace winapi {
namespace {

// The version reported: the platform that offers the wide services.
constexpr DWORD kMajorVersion = 10;
constexpr DWORD kMinorVersion = 0;
constexpr DWORD kBuildNumber = 19045;

// The extended structure adds, after the 148 bytes, the service pack's major and minor numbers
// and the suite mask (16 bits each), then the product type and a reserved byte.
constexpr DWORD kExtendedVersionInfoSize = 156;
constexpr std::size_t kProductTypeOffset = 6;
constexpr unsigned char kProductWorkstation = 1;

void FillExtendedFields(OSVERSIONINFOA *info) {
    unsigned char extended[kExtendedVersionInfoSize - sizeof(OSVERSIONINFOA)] = {};
    extended[kProductTypeOffset] = kProductWorkstation;
    std::memcpy(reinterpret_cast<unsigned char *>(info) + sizeof(OSVERSIONINFOA), extended,
                sizeof extended);
}

}  // namespace

DWORD GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(milliseconds);
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec remaining{};
    remaining.tv_sec = milliseconds / 1000;
    remaining.tv_nsec = (milliseconds % 1000) * 1000000;
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

// Takes the basic structure (148 bytes) or the extended one (156 bytes).
BOOL GetVersionExA(OSVERSIONINFOA *versionInformation) {
    if (versionInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD size = versionInformation->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != kExtendedVersionInfoSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    versionInformation->dwMajorVersion = kMajorVersion;
    versionInformation->dwMinorVersion = kMinorVersion;
    versionInformation->dwBuildNumber = kBuildNumber;
    versionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(versionInformation->szCSDVersion, 0, sizeof versionInformation->szCSDVersion);
    if (size == kExtendedVersionInfoSize) FillExtendedFields(versionInformation);
    return TRUE;
}

}  // namespace winapi
