// What a type library says, as Python values: for each type its kind, name, help string and
// GUID; for an interface its functions with their parameters; for an enumeration its constants.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <winapi/TypeInfo.h>

namespace zavrix_python {

// {"name", "doc", "types": [...]}, or null with an exception set.
PyObject *DescribeLibrary(ITypeLib *library);

// The GUID of `type` as "{...}" text, or null with an exception set.
PyObject *GuidOfType(ITypeInfo *type);

}  // namespace zavrix_python
