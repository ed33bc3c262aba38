// FILETIME as one 64-bit count of 100-nanosecond ticks since 1601-01-01 00:00 UTC.
#pragma once

#include <cstdint>

#include <winapi/Kernel32.h>

namespace winapi {

constexpr std::uint64_t kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01, the start of time_t.
constexpr std::int64_t kSecondsBeforeUnixEpoch = 11644473600;

inline std::uint64_t TicksOf(const FILETIME &time) {
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

inline FILETIME FileTimeOf(std::uint64_t ticks) {
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace winapi
