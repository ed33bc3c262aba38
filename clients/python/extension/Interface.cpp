/*
 * Wraps an IDispatch pointer in a Python object and moves such pointers between COM and Python.
 * NewInterface takes over one reference and Deallocate gives it back, so the pointer lives as long
 * as the Python object. WrapDispatch carries a pointer out to Python, inside the hooked Dispatch
 * class once that is set, and DispatchOf finds the pointer again in either form. IdsOfNames does
 * the name lookup for the Python method here and for callers in C++, reporting failure through the
 * Python error state.
 */
#include "Interface.h"

#include <winapi/Guid.h>

#include <memory>
#include <new>
#include <utility>

#include "Hooks.h"
#include "StaticType.h"
#include "Text.h"

namespace zavrix_python {
namespace {

PyObject *interface_attribute = nullptr;  // "_interface"

// PyObject_New runs no C++ constructor and tp_free no destructor, so the owner is destroyed by
// hand, before its memory goes.
void Deallocate(PyObject *self) {
    std::destroy_at(&reinterpret_cast<InterfaceObject *>(self)->dispatch);
    Py_TYPE(self)->tp_free(self);
}

// ids_of_names(names) -> tuple of int
PyObject *IdsOfNamesMethod(PyObject *self, PyObject *names) {
    // An empty tuple has no names[0] to look up, nor an item whose address could be taken below.
    if (!PyTuple_Check(names) || PyTuple_GET_SIZE(names) == 0) {
        PyErr_SetString(PyExc_TypeError, "ids_of_names takes a tuple of names");
        return nullptr;
    }
    const Py_ssize_t count = PyTuple_GET_SIZE(names);
    DISPID *ids = PyMem_New(DISPID, count);
    if (ids == nullptr) return PyErr_NoMemory();
    PyObject *result = nullptr;
    if (IdsOfNames(reinterpret_cast<InterfaceObject *>(self)->dispatch.Get(),
                   &PyTuple_GET_ITEM(names, 0), count, ids)) {
        // PyTuple_SET_ITEM takes over each id's reference. A failed id drops the partly filled
        // tuple, which ends the loop, and the ids are freed on every path.
        result = PyTuple_New(count);
        for (Py_ssize_t index = 0; result != nullptr && index < count; ++index) {
            PyObject *id = PyLong_FromLong(ids[index]);
            if (id == nullptr)
                Py_CLEAR(result);
            else
                PyTuple_SET_ITEM(result, index, id);
        }
    }
    PyMem_Free(ids);
    return result;
}

// identity() -> the address of the object's IUnknown, the same for every pointer to it
PyObject *IdentityMethod(PyObject *self, PyObject *) {
    // COM promises the same IUnknown pointer for one object whichever interface is asked. The
    // number keeps nothing alive, so it identifies the object just while that object lives.
    winapi::Owned<IUnknown> unknown;
    IDispatch *dispatch = reinterpret_cast<InterfaceObject *>(self)->dispatch.Get();
    const HRESULT status = dispatch->QueryInterface(IID_IUnknown, unknown.OutVoid());
    if (FAILED(status)) return RaiseComError(status);
    return PyLong_FromVoidPtr(unknown.Get());
}

PyMethodDef methods[] = {
    {"ids_of_names", IdsOfNamesMethod, METH_O,
     "ids_of_names(names) -> the member id of names[0], then the parameter ids of the others"},
    {"identity", IdentityMethod, METH_NOARGS, "identity() -> the address of the object's IUnknown"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyTypeObject InterfaceType = [] {
    PyTypeObject type = StaticType("zavrix._zavrix.Interface", sizeof(InterfaceObject), Deallocate,
                                   "An IDispatch pointer, released when this object goes.");
    type.tp_methods = methods;
    return type;
}();

PyObject *NewInterface(winapi::Owned<IDispatch> dispatch) {
    auto *object = PyObject_New(InterfaceObject, &InterfaceType);
    if (object == nullptr) return nullptr;
    // The memory is raw here: assigning to `dispatch` would first release a garbage pointer, so
    // the owner is constructed in place.
    new (&object->dispatch) winapi::Owned<IDispatch>(std::move(dispatch));
    return reinterpret_cast<PyObject *>(object);
}

IDispatch *DispatchOf(PyObject *value) {
    if (PyObject_TypeCheck(value, &InterfaceType))
        return reinterpret_cast<InterfaceObject *>(value)->dispatch.Get();
    PyObject *dispatch_class = TheHooks().dispatch_class;
    // PyObject_IsInstance gives 0 for no and -1 with an exception set; both end in null, and the
    // caller tells them apart with PyErr_Occurred.
    if (dispatch_class == nullptr || PyObject_IsInstance(value, dispatch_class) != 1)
        return nullptr;
    if (interface_attribute == nullptr)
        interface_attribute = PyUnicode_InternFromString("_interface");
    PyObject *held = PyObject_GetAttr(value, interface_attribute);
    if (held == nullptr) return nullptr;
    IDispatch *dispatch = PyObject_TypeCheck(held, &InterfaceType)
                              ? reinterpret_cast<InterfaceObject *>(held)->dispatch.Get()
                              : nullptr;
    Py_DECREF(held);  // the Dispatch object keeps it
    return dispatch;
}

PyObject *WrapDispatch(IDispatch *dispatch) {
    if (dispatch == nullptr) Py_RETURN_NONE;
    // Owned releases one reference later, so one is added for it and the caller's own stays
    // untouched.
    dispatch->AddRef();
    PyObject *interface = NewInterface(winapi::Owned<IDispatch>(dispatch));
    if (interface == nullptr || TheHooks().dispatch_class == nullptr) return interface;
    PyObject *wrapped = PyObject_CallOneArg(TheHooks().dispatch_class, interface);
    Py_DECREF(interface);
    return wrapped;
}

bool IdsOfNames(IDispatch *dispatch, PyObject *const *names, Py_ssize_t count, DISPID *ids) {
    winapi::OwnedBstrs texts(static_cast<std::size_t>(count));
    if (!texts) {
        PyErr_NoMemory();
        return false;
    }
    Py_ssize_t made = 0;
    HRESULT status = S_OK;
    for (; made < count; ++made) {
        PyObject *name = names[made];
        if (!PyUnicode_Check(name)) {
            PyErr_SetString(PyExc_TypeError, "names are texts");
            break;
        }
        // GetIDsOfNames would take the name up to the NUL: such a name is no name.
        if (PyUnicode_FindChar(name, 0, 0, PyUnicode_GET_LENGTH(name), 1) >= 0) {
            status = DISP_E_UNKNOWNNAME;
            break;
        }
        texts[made] = NewBstr(name);
        if (texts[made] == nullptr) break;
    }
    // GetIDsOfNames is asked only when every name was converted. A break with status still S_OK
    // leaves the exception already set alone, while a NUL in the second of two names stops at made
    // == 1 and raises DISP_E_UNKNOWNNAME.
    if (made == count)
        status = dispatch->GetIDsOfNames(IID_NULL, texts.Get(), static_cast<UINT>(count), 0, ids);
    if (FAILED(status)) RaiseComError(status);
    return made == count && SUCCEEDED(status);
}

}  // namespace zavrix_python
