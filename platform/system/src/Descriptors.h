// Handles as POSIX descriptors, and the errors of calls made on them.
#pragma once

#include <climits>
#include <cstdint>

#include <winapi/Types.h>

namespace winapi {

// The descriptor a handle holds, or -1 when the handle cannot hold one.
inline int DescriptorOf(HANDLE handle) {
    const auto value = reinterpret_cast<std::intptr_t>(handle);
    return value >= 0 && value <= INT_MAX ? static_cast<int>(value) : -1;
}

enum class Access { Read, Write };

// The Windows number for the errno of a failed call on `fd` that needed `access`: a descriptor
// opened without that access gives access denied, as a Windows handle without the right does.
DWORD WindowsErrorForDescriptor(int fd, int error, Access access);

}  // namespace winapi
