// The services' side of the thread's last error.
#pragma once

#include <winapi/Types.h>

namespace winapi {

// Records `error` as the last error and returns FALSE (0), for the services' failure paths.
BOOL FailWith(DWORD error);

}  // namespace winapi
