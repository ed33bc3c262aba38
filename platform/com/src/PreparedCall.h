// What a repeated Invoke of one function needs, worked out once: how each parameter is passed
// and the prepared libffi call.
#pragma once

#include <ffi.h>

#include <vector>

#include "ShapedCall.h"
#include "TypeLibModel.h"

namespace com::typelib {

enum class Passing {
    kValue,           // coerced to `vt` and passed by value
    kVariant,         // the VARIANT itself, by value
    kVariantPointer,  // a pointer to the caller's VARIANT
    kReference,       // the caller's VT_BYREF pointer to a `vt`
    kRetval,          // a pointer to the result's storage
    kLocale           // the locale, not a caller's argument
};

struct ParamPlan {
    Passing passing;
    VARTYPE vt;  // the type as passed: enumerations are VT_I4, interfaces VT_DISPATCH/UNKNOWN
};

struct PreparedCall {
    const Func *func = nullptr;
    std::vector<ParamPlan> params;
    std::vector<std::size_t> callerParams;  // the parameters a caller passes, in order
    int retval = -1;                        // the retval parameter, if any
    VARTYPE resultVt = VT_HRESULT;          // what the function itself returns
    std::vector<ffi_type *> types;          // the instance, then the parameters
    ffi_cif cif;
    bool valid = false;                     // false for a function that cannot be called
    ShapedCaller shaped = nullptr;          // the call without libffi, when one fits
};

}  // namespace com::typelib
