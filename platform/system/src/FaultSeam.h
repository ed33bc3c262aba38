// The fault seam of the file services, at two levels: each covered service asks for a verdict on
// entry, and each system call under the services asks for one before it is made (SystemCalls.h).
// No decider is installed in a program of its own, so a service or a system call pays one relaxed
// load and a branch; the test-support fault plan installs one. The seam is not exported from the
// shared library: the fault plan reaches it by linking the static form.
#pragma once

#include <atomic>
#include <cstddef>

#include <winapi/Types.h>

namespace faultplan {

enum class Service : int {
    CreateFile,
    ReadFile,
    WriteFile,
    SetFilePointer,
    GetFileSize,
    SetEndOfFile,
    FlushFileBuffers,
    CloseHandle,
    GetFileAttributes,
    CopyFile,
    DeleteFile,
    GetFileTime,
    AllocateFileRange,
    CreateMemoryFile,
    Count
};

// The system calls under the file services: Stat is fstat(2), StatPath stat(2) and StatTimes
// statx(2).
enum class SystemCall : int {
    Open,
    Lock,
    Read,
    Write,
    Seek,
    Stat,
    StatPath,
    StatTimes,
    Truncate,
    Sync,
    Close,
    Count
};

namespace detail {

// What the seam decides for one call of a service or a system call.
struct Verdict {
    enum class Kind { Proceed, Fail, Shorten };
    Kind kind = Kind::Proceed;
    // The number to fail with (a Windows error number for a service, an errno value for a system
    // call), or the byte limit of a shortened call.
    DWORD value = 0;

    bool Fails() const { return kind == Kind::Fail; }
    bool Shortens() const { return kind == Kind::Shorten; }
};

// The services and the system calls are the sites of the seam, numbered in that order.
constexpr std::size_t SiteOf(Service service) {
    return static_cast<std::size_t>(service);
}
constexpr std::size_t SiteOf(SystemCall call) {
    return SiteOf(Service::Count) + static_cast<std::size_t>(call);
}
constexpr std::size_t kSiteCount = SiteOf(SystemCall::Count);

using Decider = Verdict (*)(std::size_t site);

extern std::atomic<Decider> g_decider;

template <typename Site>
inline Verdict Decide(Site site) {
    const Decider decider = g_decider.load(std::memory_order_relaxed);
    if (decider == nullptr) [[likely]] {
        return {};
    }
    return decider(SiteOf(site));
}

}  // namespace detail
}  // namespace faultplan
