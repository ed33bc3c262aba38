// The start of a type defined in C++: what every type of the extension sets.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace zavrix_python {

inline PyTypeObject StaticType(const char *name, Py_ssize_t size, destructor deallocate,
                               const char *doc) {
    PyTypeObject type{};
    Py_SET_REFCNT(reinterpret_cast<PyObject *>(&type), 1);
    type.tp_name = name;
    type.tp_basicsize = size;
    type.tp_dealloc = deallocate;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_doc = doc;
    return type;
}

}  // namespace zavrix_python
