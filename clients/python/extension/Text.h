// Python texts and BSTRs: the same UTF-16 units, lone surrogates kept.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <winapi/OleAuto.h>

namespace zavrix_python {

// A new BSTR of the units of the str `text`, or null with an exception set.
BSTR NewBstr(PyObject *text);

// A new str of the units of `bstr` (a null BSTR is the empty text), or null with an exception.
PyObject *TextOf(BSTR bstr);

}  // namespace zavrix_python
