// The thread's last Windows error number.
#include "LastError.h"

#include <winapi/Kernel32.h>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}  // namespace

namespace winapi {

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD error) {
    t_lastError = error;
}

}  // namespace winapi

namespace winapi {

BOOL FailWith(DWORD error) {
    t_lastError = error;
    return FALSE;
}

}  // namespace winapi
