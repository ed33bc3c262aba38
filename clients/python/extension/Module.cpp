// The extension module zavrix._zavrix: the call path of the package in C++.
#include <dlfcn.h>

#include <cstring>
#include <utility>

#include <winapi/ComErrors.h>
#include <winapi/ComRuntime.h>
#include <winapi/Guid.h>
#include <winapi/Owners.h>
#include <winapi/TypeInfo.h>
#include <winapi/TypeLib.h>

#include "Conversion.h"
#include "Hooks.h"
#include "Interface.h"
#include "Method.h"
#include "Text.h"
#include "TypeDescription.h"

namespace zavrix_python {

// Holds the one set of hooks for the process, filled by SetHooks and read by RaiseComError. As a
// function-local static it is constructed at the first call, so it does not depend on the
// initialisation order of other globals.
Hooks &TheHooks() {
    static Hooks hooks;
    return hooks;
}

// Calls the `error` hook with the status and raises what it returns under that object's own class,
// so the hook decides which exception class fits. It returns null on every path, which lets
// callers write `return RaiseComError(status)`. If the hook itself fails, its own exception stays
// set.
PyObject *RaiseComError(HRESULT status) {
    if (TheHooks().error == nullptr)  // the package has not set its hooks yet
        return PyErr_Format(PyExc_OSError, "the call failed with HRESULT 0x%08X",
                            static_cast<unsigned>(status));
    // "i" passes the status as a signed number: 0x80004005 reaches the hook as -2147467259.
    PyObject *error = PyObject_CallFunction(TheHooks().error, "i", status);
    // PyErr_SetObject takes its own reference, so the one from the call is given up here.
    if (error != nullptr) {
        PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error)), error);
        Py_DECREF(error);
    }
    return nullptr;
}

namespace {

// COM is initialised on each thread at its first creation and stays so for the thread's life.
HRESULT EnterApartment() {
    // Only success is remembered, S_FALSE included, so a thread whose initialisation failed tries
    // again at its next creation.
    thread_local bool entered = false;
    if (entered) return S_OK;
    const HRESULT status = CoInitialize(nullptr);
    entered = SUCCEEDED(status);
    return status;
}

// A new BSTR of `text`, refused with `refusal` when it holds a NUL.
winapi::OwnedBstr WholeText(PyObject *text, HRESULT refusal) {
    // Functions that read up to the terminator would stop at an embedded NUL: "a\0b" would
    // silently name "a".
    if (PyUnicode_FindChar(text, 0, 0, PyUnicode_GET_LENGTH(text), 1) >= 0) {
        RaiseComError(refusal);
        return winapi::OwnedBstr();
    }
    // NewBstr sets an exception when it gives null, so an empty result means "exception set" in
    // both cases and callers just return null.
    return winapi::OwnedBstr(NewBstr(text));
}

// create(name) -> Interface of a new object of the class `name` (ProgID or "{CLSID}")
PyObject *Create(PyObject *, PyObject *name) {
    // This check must come first: WholeText uses PyUnicode macros that do not test the type of
    // their argument.
    if (!PyUnicode_Check(name)) {
        PyErr_SetString(PyExc_TypeError, "a class is named by a text");
        return nullptr;
    }
    HRESULT status = EnterApartment();
    if (FAILED(status)) return RaiseComError(status);
    const winapi::OwnedBstr text = WholeText(name, CO_E_CLASSSTRING);
    if (!text) return nullptr;
    CLSID clsid{};
    status = CLSIDFromString(text.Get(), &clsid);
    winapi::Owned<IDispatch> dispatch;
    // The object is created only when the name gave a CLSID; the one check below then reports
    // whichever of the two steps failed.
    if (SUCCEEDED(status))
        status = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  dispatch.OutVoid());
    if (FAILED(status)) return RaiseComError(status);
    return NewInterface(std::move(dispatch));
}

// Accepts subtypes of Interface too. It has to pass before TypeInfoOf, which casts its argument
// without a test of its own.
bool CheckInterface(PyObject *value) {
    if (PyObject_TypeCheck(value, &InterfaceType)) return true;
    PyErr_SetString(PyExc_TypeError, "an Interface is expected");
    return false;
}

// The object's type information, or null with no exception when it has none.
winapi::Owned<ITypeInfo> TypeInfoOf(PyObject *interface) {
    winapi::Owned<ITypeInfo> type;
    IDispatch *dispatch = reinterpret_cast<InterfaceObject *>(interface)->dispatch.Get();
    // Any failure counts as "no type information", which type_guid and describe turn into None.
    // Failures after this point are raised instead.
    if (FAILED(dispatch->GetTypeInfo(0, 0, type.Out()))) return winapi::Owned<ITypeInfo>();
    return type;
}

// type_guid(interface) -> "{...}" of the object's type, or None
PyObject *TypeGuid(PyObject *, PyObject *interface) {
    if (!CheckInterface(interface)) return nullptr;
    const winapi::Owned<ITypeInfo> type = TypeInfoOf(interface);
    if (!type) Py_RETURN_NONE;
    return GuidOfType(type.Get());
}

// describe(interface) -> the library that describes the object's type, or None
PyObject *Describe(PyObject *, PyObject *interface) {
    if (!CheckInterface(interface)) return nullptr;
    const winapi::Owned<ITypeInfo> type = TypeInfoOf(interface);
    if (!type) Py_RETURN_NONE;
    winapi::Owned<ITypeLib> library;
    UINT index = 0;
    const HRESULT status = type->GetContainingTypeLib(library.Out(), &index);
    if (FAILED(status)) return RaiseComError(status);
    return DescribeLibrary(library.Get());
}

// load_type_library(path) -> the library's description, without the registry
PyObject *LoadTypeLibrary(PyObject *, PyObject *path) {
    // Gives a new reference for a str, a bytes or an object with __fspath__. A bytes path gets
    // through here and is refused by the next check.
    PyObject *text = PyOS_FSPath(path);
    if (text == nullptr) return nullptr;
    if (!PyUnicode_Check(text)) {
        Py_DECREF(text);
        PyErr_SetString(PyExc_TypeError, "a type library is named by a text path");
        return nullptr;
    }
    // The BSTR is a copy of the units, so `text` can be released at once, before the result is
    // even tested.
    const winapi::OwnedBstr file = WholeText(text, HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
    Py_DECREF(text);
    if (!file) return nullptr;
    winapi::Owned<ITypeLib> library;
    const HRESULT status = LoadTypeLib(file.Get(), library.Out());
    if (FAILED(status)) return RaiseComError(status);
    return DescribeLibrary(library.Get());
}

// call_server_function(path, name): DllRegisterServer or DllUnregisterServer of a module
PyObject *CallServerFunction(PyObject *, PyObject *args) {
    PyObject *path;
    const char *function_name;
    // The converter makes `path` a new bytes object in the file system's encoding, so each exit
    // below has to release it. When a later argument fails to parse, PyArg_ParseTuple releases it
    // itself. `function_name` points into `args` and needs no release.
    if (!PyArg_ParseTuple(args, "O&s", PyUnicode_FSConverter, &path, &function_name))
        return nullptr;
    // The symbol is called through a fixed function type, so only the two names known to have that
    // signature are let through.
    if (std::strcmp(function_name, "DllRegisterServer") != 0 &&
        std::strcmp(function_name, "DllUnregisterServer") != 0) {
        Py_DECREF(path);
        return PyErr_Format(PyExc_ValueError, "%s is no server function", function_name);
    }
    // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of in the middle of
    // the call. RTLD_LOCAL keeps the module's symbols out of the lookups of modules loaded later.
    void *module = dlopen(PyBytes_AS_STRING(path), RTLD_NOW | RTLD_LOCAL);
    Py_DECREF(path);
    if (module == nullptr) {
        PyErr_Format(PyExc_OSError, "the module cannot be loaded: %s", dlerror());
        return nullptr;
    }
    auto *function = reinterpret_cast<DllRegisterServerFunction>(dlsym(module, function_name));
    if (function == nullptr) {
        dlclose(module);
        PyErr_Format(PyExc_OSError, "the module has no function %s", function_name);
        return nullptr;
    }
    // The module must stay loaded until the function has returned; the status is a plain number
    // and outlives it.
    const HRESULT status = function();
    dlclose(module);
    if (FAILED(status)) return RaiseComError(status);
    Py_RETURN_NONE;
}

// set_hooks(dispatch_class, error, failure)
PyObject *SetHooks(PyObject *, PyObject *args) {
    PyObject *dispatch_class, *error, *failure;
    // "O" gives borrowed references, while the hooks outlive this call, so new references are
    // stored below.
    if (!PyArg_ParseTuple(args, "OOO", &dispatch_class, &error, &failure)) return nullptr;
    Hooks &hooks = TheHooks();
    // Py_XSETREF stores the new value before it releases the old one, so code run by that release
    // never meets a dangling hook. It also accepts the null of the first call.
    Py_XSETREF(hooks.dispatch_class, Py_NewRef(dispatch_class));
    Py_XSETREF(hooks.error, Py_NewRef(error));
    Py_XSETREF(hooks.failure, Py_NewRef(failure));
    Py_RETURN_NONE;
}

// hresult_from_win32(error): the platform's rule, so that the package has no copy of it
PyObject *HresultFromWin32(PyObject *, PyObject *argument) {
    const unsigned long error = PyLong_AsUnsignedLong(argument);
    // The error value of PyLong_AsUnsignedLong is also a possible number, so only the exception
    // tells them apart.
    if (PyErr_Occurred() != nullptr) return nullptr;
    // Where unsigned long has 64 bits, the cast to DWORD would drop the upper half and 2**32 + 5
    // would pass as 5. Error 5 itself gives 0x80070005, returned as the signed number -2147024891.
    if (error > 0xFFFFFFFFul)
        return PyErr_Format(PyExc_OverflowError, "a Windows error number has 32 bits, not %lu",
                            error);
    return PyLong_FromLong(HRESULT_FROM_WIN32(static_cast<DWORD>(error)));
}

// The module keeps a pointer to this table, so it needs static lifetime; the null entry marks its
// end.
PyMethodDef functions[] = {
    {"create", Create, METH_O, "create(name) -> Interface of a new object of class `name`"},
    {"type_guid", TypeGuid, METH_O,
     "type_guid(interface) -> the GUID of the object's type, or None"},
    {"describe", Describe, METH_O,
     "describe(interface) -> the type library that describes the object's type, or None"},
    {"load_type_library", LoadTypeLibrary, METH_O,
     "load_type_library(path) -> the description of the type library at `path`"},
    {"call_server_function", CallServerFunction, METH_VARARGS,
     "call_server_function(path, name): calls a module's registration function"},
    {"hresult_from_win32", HresultFromWin32, METH_O,
     "hresult_from_win32(error) -> the HRESULT that carries a Windows error number"},
    {"set_hooks", SetHooks, METH_VARARGS,
     "set_hooks(dispatch_class, error, failure): what the extension raises and wraps with"},
    {nullptr, nullptr, 0, nullptr},
};

// The size -1 says that the module keeps its state in globals, here the hooks, and so does not
// support several interpreters.
PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "zavrix._zavrix",
    "The call path of zavrix: Python values to VARIANTs, Invoke, and back.",
    -1,
    functions,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace zavrix_python

PyMODINIT_FUNC PyInit__zavrix() {
    using namespace zavrix_python;
    // The conversions and both types have to be ready before the module exposes anything that uses
    // them.
    if (!InitializeConversion() || PyType_Ready(&InterfaceType) < 0 ||
        PyType_Ready(&MethodType) < 0)
        return nullptr;
    PyObject *module = PyModule_Create(&module_definition);
    if (module == nullptr) return nullptr;
    // PyModule_AddObjectRef does not take over the caller's reference, so on failure only the
    // module is released.
    if (PyModule_AddObjectRef(module, "Interface", reinterpret_cast<PyObject *>(&InterfaceType)) <
            0 ||
        PyModule_AddObjectRef(module, "Method", reinterpret_cast<PyObject *>(&MethodType)) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
