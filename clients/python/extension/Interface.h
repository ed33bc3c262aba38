// Interface: an owned IDispatch pointer, released when the Python object goes.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <winapi/OleAuto.h>
#include <winapi/Owners.h>

namespace zavrix_python {

struct InterfaceObject {
    PyObject ob_base;                   // PyObject_HEAD
    winapi::Owned<IDispatch> dispatch;  // made by NewInterface, destroyed with the object
};

extern PyTypeObject InterfaceType;

// A new Interface that owns the reference `dispatch` (released on failure).
PyObject *NewInterface(winapi::Owned<IDispatch> dispatch);

// The IDispatch of an Interface or of a Dispatch object (borrowed), else null; an exception is
// set only when looking failed.
IDispatch *DispatchOf(PyObject *value);

// A Dispatch object for `dispatch` (which gains a reference), None for a null pointer.
PyObject *WrapDispatch(IDispatch *dispatch);

// The member id of names[0] and the parameter ids of the others, by GetIDsOfNames; false with
// the ComError set (DISP_E_UNKNOWNNAME for a name with a NUL in it).
bool IdsOfNames(IDispatch *dispatch, PyObject *const *names, Py_ssize_t count, DISPID *ids);

}  // namespace zavrix_python
