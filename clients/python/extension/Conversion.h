// Python values to VARIANTs and back, by the value mapping of the package's README.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <winapi/OleAuto.h>

namespace zavrix_python {

// Imports what the conversions use (datetime, decimal, array); false with an exception set.
bool InitializeConversion();

// Stores `value` into the empty VARIANT `target`. On failure an exception is set and false is
// returned; whatever was built belongs to `target` all the same, so VariantClear frees it.
bool ToVariant(PyObject *value, VARIANT *target);

// A new reference to the Python value of `source`, or null with an exception set. `like`, the
// value that went into an in/out argument (or null), chooses between equivalent Python types
// for an array that comes back.
PyObject *FromVariant(const VARIANT &source, PyObject *like);

}  // namespace zavrix_python
