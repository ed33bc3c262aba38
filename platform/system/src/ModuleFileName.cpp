// GetModuleFileName: the program file of the process, from /proc/self/exe.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <string_view>

#include <unistd.h>

#include <winapi/Kernel32.h>

#include "ErrnoMap.h"
#include "LastError.h"
#include "Utf8Text.h"

namespace winapi {
namespace {

// Calls `deliver` with the program's file name; fails when the name cannot be read whole.
template <typename Deliver>
DWORD DeliverProgramName(HMODULE module, Deliver deliver) {
    if (module != nullptr) return FailWith(ERROR_INVALID_HANDLE);
    char name[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", name, sizeof name);
    if (length < 0) return FailWith(WindowsErrorFromErrno(errno));
    if (static_cast<std::size_t>(length) == sizeof name) {
        return FailWith(ERROR_FILENAME_EXCED_RANGE);
    }
    return deliver(std::string_view(name, static_cast<std::size_t>(length)));
}

// A name that does not fit is cut to size - 1 units and terminated; the result is then the size,
// with error 122.
template <typename Char>
DWORD DeliverCut(const Char *name, std::size_t length, DWORD size, Char *buffer) {
    if (size == 0) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    if (buffer == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    const std::size_t kept = std::min<std::size_t>(length, size - 1);
    std::copy(name, name + kept, buffer);
    buffer[kept] = Char{};
    if (kept == length) return static_cast<DWORD>(length);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

}  // namespace
}  // namespace winapi

using namespace winapi;

namespace winapi {

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    return DeliverProgramName(module, [&](std::string_view name) {
        return DeliverCut(name.data(), name.size(), size, fileName);
    });
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    return DeliverProgramName(module, [&](std::string_view name) -> DWORD {
        const WideText wide = WideFromUtf8(name);
        if (!wide.units) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
        return DeliverCut(wide.units.get(), wide.length, size, fileName);
    });
}

}  // namespace winapi
