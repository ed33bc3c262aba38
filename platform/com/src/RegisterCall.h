// Calls whose arguments all travel in the integer registers of the x86-64 System V ABI and
// whose result is a 32-bit integer (an HRESULT): made through a function pointer of a fixed
// shape, without libffi. Other signatures and other architectures take libffi.
#pragma once

#include <ffi.h>

#include <cstddef>

#include <winapi/OleTypes.h>

namespace com {

// The most arguments, the instance included, that a register call passes.
constexpr std::size_t kRegisterArguments = 6;

// Whether a call with `count` arguments of `arguments` (as libffi describes them) returning
// `result` can be made with CallInRegisters on this machine.
bool FitsRegisters(const ffi_type *result, ffi_type *const *arguments, std::size_t count);

// Calls `function` with the values that `values` point to, of the types `arguments`; only for
// a signature that FitsRegisters accepts.
HRESULT CallInRegisters(void *function, ffi_type *const *arguments, void *const *values,
                        std::size_t count);

}  // namespace com
