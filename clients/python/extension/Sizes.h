// What fits a VARIANT: SAFEARRAY counts and BSTR lengths are 32-bit, so an array or a text of
// 4 GiB or more has none.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <limits>

namespace zavrix_python {

// True, with OverflowError raised, when `bytes` of `what` are too many for a VARIANT.
inline bool RefuseTooLarge(Py_ssize_t bytes, const char *what) {
    if (bytes <= Py_ssize_t{std::numeric_limits<std::uint32_t>::max()}) return false;
    PyErr_Format(PyExc_OverflowError,
                 "%s of %zd bytes is too large for a VARIANT: pass less than 4 GiB per call", what,
                 bytes);
    return true;
}

}  // namespace zavrix_python
