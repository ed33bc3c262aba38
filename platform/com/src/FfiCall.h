// Calls with argument types known only at run time, on libffi.
#pragma once

#include <ffi.h>

#include <winapi/OleTypes.h>

namespace com {

// How a value of type `vt` is passed (VT_BYREF types and VT_PTR as pointers, VT_VARIANT as the
// whole structure); null for a type that cannot be passed.
ffi_type *FfiType(VARTYPE vt);

// Where the value of type `vt` lies in `argument`.
void *ArgumentAddress(VARIANTARG *argument, VARTYPE vt);

// The result of a call, big enough for every type that FfiType gives.
union CallResult {
    ffi_arg integer;
    ffi_sarg signedInteger;
    float real4;
    double real8;
    std::int64_t integer8;
    void *pointer;
};

// Stores `result`, returned as type `vt`, into `variant`.
void StoreResult(const CallResult &result, VARTYPE vt, VARIANT *variant);

// The function in slot `offset / sizeof(void *)` of the table of `instance`.
inline void *TableEntry(void *instance, std::uintptr_t offset) {
    return (*static_cast<void ***>(instance))[offset / sizeof(void *)];
}

}  // namespace com
