// Method: one method of a Dispatch object, called with Python values through one Invoke.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace zavrix_python {

extern PyTypeObject MethodType;

}  // namespace zavrix_python
