// Calls of functions whose arguments are all signed 32-bit integers or pointers and whose result
// is an HRESULT, the common shape of an interface method: made through a function pointer of the
// function's own type as the type library declares it, one caller instantiated for each shape,
// without libffi. Other signatures take libffi.
#pragma once

#include <ffi.h>

#include <cstddef>

#include <winapi/OleTypes.h>

namespace com {

// The most arguments, the instance included, that a shaped call passes.
constexpr std::size_t kShapedArguments = 6;

// Calls `function` with the arguments that `values` point to.
using ShapedCaller = HRESULT (*)(void *function, void *const *values);

// The caller for a function with `count` arguments of the types `arguments` (as libffi describes
// them) returning `result`; null when no shaped caller fits that signature.
ShapedCaller FindShapedCaller(const ffi_type *result, ffi_type *const *arguments,
                              std::size_t count);

}  // namespace com
