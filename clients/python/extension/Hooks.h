// What the package's Python side lends the extension: its Dispatch class, and the builders of
// its exceptions.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <winapi/OleAuto.h>

namespace zavrix_python {

struct Hooks {
    PyObject *dispatch_class = nullptr;  // instances hold an Interface in `_interface`
    PyObject *error = nullptr;           // error(hresult) -> ComError
    PyObject *failure = nullptr;         // failure(method, hresult, details, argument, kwnames)
};

Hooks &TheHooks();

// Raises the ComError of `status`; returns null.
PyObject *RaiseComError(HRESULT status);

}  // namespace zavrix_python
