// 64-bit offsets and sizes as the system calls carry them: a low and a high 32-bit part.
#pragma once

#include <cstdint>

#include "Platform.h"

namespace split_offset {

inline DWORD Low(std::int64_t Value) {
    return static_cast<DWORD>(static_cast<std::uint64_t>(Value));
}

inline DWORD High(std::int64_t Value) {
    return static_cast<DWORD>(static_cast<std::uint64_t>(Value) >> 32);
}

inline std::int64_t Joined(DWORD Low, DWORD High) {
    return static_cast<std::int64_t>((std::uint64_t{High} << 32) | Low);
}

// A call that returns the low part fails with FailureValue; a low part equal to it is a success
// when the last error is 0.
inline bool Failed(DWORD Low, DWORD FailureValue) {
    return Low == FailureValue && winapi::GetLastError() != ERROR_SUCCESS;
}

}  // namespace split_offset
