// Fault plan: makes chosen calls of the file services fail or move fewer bytes, so that tests can
// reach every failure path on real files. With no plan armed, a service pays one relaxed load.
#pragma once

#include <atomic>

#include <winapi/Export.h>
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
    Count
};

// Arms the plan: counting of calls starts again at 0 and no rule is set.
WINAPI_EXPORT void Arm();
// Disarms the plan and forgets every rule and count.
WINAPI_EXPORT void Disarm();
// The nth call (1 = the next one) of the service from now fails with the Windows error number.
WINAPI_EXPORT void FailCall(Service service, DWORD nth, DWORD error);
// The nth call of ReadFile or WriteFile from now moves at most `bytes` bytes and succeeds.
WINAPI_EXPORT void ShortenCall(Service service, DWORD nth, DWORD bytes);
// Calls of the service since the plan was armed.
WINAPI_EXPORT DWORD Calls(Service service);

// Arms the plan for the lifetime of a scope.
class Scope {
public:
    Scope() { Arm(); }
    ~Scope() { Disarm(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

}  // namespace faultplan
