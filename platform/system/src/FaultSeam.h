// The fault seam of the file services: each covered service asks for a verdict on entry. No
// decider is installed in a program of its own, so a service pays one relaxed load and a branch;
// the test-support fault plan installs one. The seam is not exported from the shared library: the
// fault plan reaches it by linking the static form.
#pragma once

#include <atomic>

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
    Count
};

namespace detail {

// What the seam decides for one call of a service.
struct Verdict {
    enum class Kind { Proceed, Fail, Shorten };
    Kind kind = Kind::Proceed;
    DWORD value = 0;  // The error number to fail with, or the byte limit of a shortened call.

    bool Fails() const { return kind == Kind::Fail; }
    bool Shortens() const { return kind == Kind::Shorten; }
};

using Decider = Verdict (*)(Service service);

extern std::atomic<Decider> g_decider;

inline Verdict Decide(Service service) {
    const Decider decider = g_decider.load(std::memory_order_relaxed);
    if (decider == nullptr) [[likely]] {
        return {};
    }
    return decider(service);
}

}  // namespace detail
}  // namespace faultplan
