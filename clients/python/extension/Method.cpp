/*
 * Makes one member of an automation object callable from Python. New stores what is known of the
 * member, and each call enters at Call, which lays the arguments out and hands them to Invoke.
 * There keyword ids are found first, since the later steps ask which parameter a slot belongs to;
 * then file names are checked, values converted, IDispatch::Invoke called, and the outcome turned
 * into Results or Failure. The Arguments object on the stack owns the VARIANTs for the whole call,
 * so early returns free them too. Between calls a method keeps the parameter ids of keywords it
 * has already looked up.
 */
#include "Method.h"

#include <structmember.h>

#include <winapi/Errors.h>
#include <winapi/Guid.h>
#include <winapi/Owners.h>
#include <winapi/TypeInfo.h>

#include <bit>
#include <cstdint>

#include "Conversion.h"
#include "Hooks.h"
#include "Interface.h"
#include "StaticType.h"

namespace zavrix_python {
namespace {

// More arguments than any method of an automation interface takes.
constexpr Py_ssize_t kMostArguments = 32;
// As many as the bits of the std::uint64_t masks in MethodObject; BitsOf refuses an index beyond
// them.
constexpr int kMarkedParameters = 64;  // parameters that can be in/out or take a file name
constexpr HRESULT kInvalidName = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);

struct MethodObject {
    PyObject ob_base;  // PyObject_HEAD
    // Python finds this pointer through tp_vectorcall_offset, so it must be set before the object
    // can be called.
    vectorcallfunc vectorcall;
    PyObject *interface;        // the Interface, kept alive
    PyObject *name;             // str
    PyObject *parameter_names;  // tuple of str, in parameter order
    // Starts empty and is filled by NamedId as keywords are first used.
    PyObject *named_ids;        // dict: keyword -> parameter id
    // Null until an attribute is set on the method; Python reaches it through tp_dictoffset.
    PyObject *dict;             // __doc__, __signature__ ...
    DISPID member;
    std::uint64_t in_out;      // bit N: parameter N is in/out
    std::uint64_t file_names;  // bit N: parameter N takes a file name
    bool has_retval;
};

MethodObject *AsMethod(PyObject *self) {
    return reinterpret_cast<MethodObject *>(self);
}

// Keyword ids come from the component and may be negative or large, and shifting by such a number
// is undefined, so the range is tested first. With bits 0b101, parameter 2 is marked, while 1 and
// 70 are not.
bool Marked(std::uint64_t bits, DISPID parameter) {
    return parameter >= 0 && parameter < kMarkedParameters && ((bits >> parameter) & 1) != 0;
}

// One call's arguments in the order of DISPPARAMS: named ones first, then the positional ones
// from last to first. The slots start empty; what they hold is cleared when the call is over.
struct Arguments {
    // Borrowed from the caller for the length of the call: the positional values, then the keyword
    // values in the order of `kwnames`.
    PyObject *const *given;
    Py_ssize_t positional;
    PyObject *kwnames;
    Py_ssize_t count;
    // Filled by Invoke through NamedId; until then Parameter has no meaning for a named slot.
    DISPID named_ids[kMostArguments];
    VARIANT slots[kMostArguments];
    VARIANT holders[kMostArguments];  // what the slots of in/out parameters refer to

    Arguments(PyObject *const *given_values, size_t flags, PyObject *keywords)
        : given(given_values),
          positional(PyVectorcall_NARGS(flags)),
          kwnames(keywords),
          count(positional + (keywords != nullptr ? PyTuple_GET_SIZE(keywords) : 0)) {
        // `count` is not yet checked against the arrays, hence the second bound. VariantClear
        // reads `vt`, so each slot in use needs VT_EMPTY before anything can fail.
        for (Py_ssize_t slot = 0; slot < count && slot < kMostArguments; ++slot) {
            slots[slot].vt = VT_EMPTY;
            holders[slot].vt = VT_EMPTY;
        }
    }
    // Slots may point into this object's own holders, and a copy would clear the same contents
    // twice.
    Arguments(const Arguments &) = delete;
    Arguments &operator=(const Arguments &) = delete;
    ~Arguments() {
        for (Py_ssize_t slot = 0; slot < count; ++slot) {
            VariantClear(&slots[slot]);
            // VariantClear does not free what a VT_BYREF slot refers to, so the holders are
            // cleared on their own.
            VariantClear(&holders[slot]);
        }
    }

    Py_ssize_t named() const { return count - positional; }
    // For f(a, b, k=c), `given` is a, b, c with positional 2 and count 3. Slot 0 is named and
    // reads given[2], c; slot 1 reads given[1], b; slot 2 reads given[0], a.
    PyObject *Value(Py_ssize_t slot) const {
        return slot < named() ? given[positional + slot] : given[count - 1 - slot];
    }
    // Positional slots count down: with two positional values and one keyword, slot 1 is parameter
    // 1 and slot 2 is parameter 0.
    DISPID Parameter(Py_ssize_t slot) const {
        return slot < named() ? named_ids[slot] : static_cast<DISPID>(count - 1 - slot);
    }
    // The positional index, or the keyword, of a slot: what ComError calls the argument.
    PyObject *Argument(Py_ssize_t slot) const {
        // Callers pass a slot outside the range when no argument is to blame, and the error then
        // carries None.
        if (slot < 0 || slot >= count) return Py_NewRef(Py_None);
        if (slot < named()) return Py_NewRef(PyTuple_GET_ITEM(kwnames, slot));
        return PyLong_FromSsize_t(count - 1 - slot);
    }
};

// Raises the ComError that the package builds for a failed call; returns null.
PyObject *Failure(PyObject *self, HRESULT status, PyObject *details, const Arguments &arguments,
                  Py_ssize_t slot) {
    if (TheHooks().failure == nullptr) return RaiseComError(status);
    PyObject *argument = arguments.Argument(slot);
    PyObject *kwnames = arguments.kwnames != nullptr ? arguments.kwnames : Py_None;
    PyObject *error = argument == nullptr
                          ? nullptr
                          : PyObject_CallFunction(TheHooks().failure, "OiOOnO", self, status,
                                                  details != nullptr ? details : Py_None, argument,
                                                  arguments.positional, kwnames);
    Py_XDECREF(argument);
    // A null `error` means that an exception is already set, by Argument or by the hook, and that
    // one stands.
    if (error != nullptr) {
        PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error)), error);
        Py_DECREF(error);
    }
    return nullptr;
}

// The parameter id of a keyword, asked once per method and keyword.
bool NamedId(MethodObject *method, PyObject *keyword, DISPID *id, HRESULT *status) {
    // The result is borrowed. Null means either absent or failed, which the PyErr_Occurred test
    // below separates.
    PyObject *known = PyDict_GetItemWithError(method->named_ids, keyword);
    if (known != nullptr) {
        *id = PyLong_AsLong(known);
        return true;
    }
    if (PyErr_Occurred()) return false;
    // GetIDsOfNames resolves a parameter name only in the context of its member, so the method's
    // name goes first and the keyword's id comes back in ids[1].
    PyObject *names[2] = {method->name, keyword};
    DISPID ids[2];
    if (!IdsOfNames(reinterpret_cast<InterfaceObject *>(method->interface)->dispatch.Get(), names,
                    2, ids)) {
        // The exception is dropped in favour of `status`, from which Invoke raises an error that
        // also names the argument.
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        *status = DISP_E_UNKNOWNNAME;
        return false;
    }
    *id = ids[1];
    PyObject *value = PyLong_FromLong(ids[1]);
    // If the id cannot be stored, false is returned with `status` untouched, which tells Invoke
    // that a Python exception is already set.
    const bool kept = value != nullptr && PyDict_SetItem(method->named_ids, keyword, value) == 0;
    Py_XDECREF(value);
    return kept;
}

// Adds "Name(): argument A (Parameter): " before the message of the exception being raised.
void PrefixArgument(MethodObject *method, const Arguments &arguments, Py_ssize_t slot) {
    PyObject *type, *value, *traceback;
    // The exception is taken out of the error state because PyObject_Str should not run with one
    // pending, and normalized so that `value` is an instance whose text can be read.
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    const DISPID parameter = arguments.Parameter(slot);
    PyObject *text = value != nullptr ? PyObject_Str(value) : nullptr;
    PyObject *argument = arguments.Argument(slot);
    PyObject *parameter_name =
        parameter >= 0 && parameter < PyTuple_GET_SIZE(method->parameter_names)
            ? PyTuple_GET_ITEM(method->parameter_names, parameter)
            : Py_None;
    if (text != nullptr && argument != nullptr) {
        // Keeps the exception's type and gives it a new message, such as "Open(): argument 0
        // (path): " followed by the old text. The fetched references are then this function's to
        // drop.
        PyErr_Format(type, "%U(): argument %S (%S): %U", method->name, argument, parameter_name,
                     text);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    } else {
        // PyErr_Restore takes over the three references, and it replaces any error raised while
        // the texts were being made.
        PyErr_Restore(type, value, traceback);
    }
    Py_XDECREF(text);
    Py_XDECREF(argument);
}

// A name with a NUL would reach the component cut at the NUL: the slot of the first one, or -1.
Py_ssize_t FirstCutName(MethodObject *method, const Arguments &arguments) {
    // Spares methods without file names the walk over the arguments.
    if (method->file_names == 0) return -1;
    for (Py_ssize_t slot = 0; slot < arguments.count; ++slot) {
        PyObject *value = arguments.Value(slot);
        if (Marked(method->file_names, arguments.Parameter(slot)) && PyUnicode_Check(value) &&
            PyUnicode_FindChar(value, 0, 0, PyUnicode_GET_LENGTH(value), 1) >= 0)
            return slot;
    }
    return -1;
}

// Each argument into its slot: None is an omitted argument, or an empty VARIANT for an in/out
// parameter, whose value goes into a holder that the slot refers to.
bool Convert(MethodObject *method, Arguments *arguments) {
    for (Py_ssize_t slot = 0; slot < arguments->count; ++slot) {
        PyObject *value = arguments->Value(slot);
        VARIANT *target = &arguments->slots[slot];
        if (Marked(method->in_out, arguments->Parameter(slot))) {
            // The component can write its output through this reference; Results reads it from the
            // holder after the call.
            target->vt = VT_BYREF | VT_VARIANT;
            target->pvarVal = &arguments->holders[slot];
            target = target->pvarVal;
        } else if (value == Py_None) {
            // VT_ERROR with DISP_E_PARAMNOTFOUND is how automation marks an optional argument as
            // left out.
            target->vt = VT_ERROR;
            target->scode = DISP_E_PARAMNOTFOUND;
            continue;
        }
        if (!ToVariant(value, target)) {
            // Must run while ToVariant's exception is still set. The slots converted so far are
            // freed by the destructor of Arguments.
            PrefixArgument(method, *arguments, slot);
            return false;
        }
    }
    return true;
}

// (wCode, source, description, help file, help context, scode).
PyObject *Details(EXCEPINFO *exception) {
    // A component may put off filling in the texts until asked, so this has to come before the
    // strings are read.
    if (exception->pfnDeferredFillIn != nullptr) exception->pfnDeferredFillIn(exception);
    VARIANT texts[3] = {};
    const BSTR given[3] = {exception->bstrSource, exception->bstrDescription,
                           exception->bstrHelpFile};
    PyObject *values[3] = {};
    for (int index = 0; index < 3; ++index) {
        texts[index].vt = VT_BSTR;
        // Only lent to the VARIANT: `texts` is not cleared, because the strings still belong to
        // `exception`.
        texts[index].bstrVal = given[index];
        values[index] =
            given[index] != nullptr ? FromVariant(texts[index], nullptr) : Py_NewRef(Py_None);
    }
    PyObject *details =
        values[0] && values[1] && values[2]
            ? Py_BuildValue("(iOOOki)", exception->wCode, values[0], values[1], values[2],
                            static_cast<unsigned long>(exception->dwHelpContext), exception->scode)
            : nullptr;
    // Py_BuildValue takes references of its own for "O", so these are dropped whether or not the
    // tuple was made.
    for (PyObject *value : values)
        Py_XDECREF(value);
    return details;
}

// The retval, then the value of every in/out parameter in parameter order (None for one left
// out): one value, or a tuple when there are several.
PyObject *Results(MethodObject *method, const Arguments &arguments, const VARIANT &result) {
    PyObject *retval = method->has_retval ? FromVariant(result, nullptr) : nullptr;
    // Without in/out parameters the retval is returned bare; a null from a failed conversion
    // passes through with its exception.
    if (method->in_out == 0) return method->has_retval ? retval : Py_NewRef(Py_None);
    if (method->has_retval && retval == nullptr) return nullptr;
    const int outs = std::popcount(method->in_out);
    // With a retval and in_out 0b101 there are three places: the retval, parameter 0, parameter 2.
    PyObject *values = PyTuple_New(outs + (method->has_retval ? 1 : 0));
    Py_ssize_t at = 0;
    if (values != nullptr && method->has_retval)
        PyTuple_SET_ITEM(values, at++, retval);
    else
        Py_XDECREF(retval);
    // `left &= left - 1` removes the lowest set bit, so 0b101 gives parameter 0, then 0b100 gives
    // parameter 2. A failed value clears `values`, which ends the loop.
    for (std::uint64_t left = method->in_out; values != nullptr && left != 0; left &= left - 1) {
        const DISPID parameter = std::countr_zero(left);
        PyObject *value = nullptr;
        Py_ssize_t slot = 0;
        // Searched for, not computed, since a keyword can put any parameter into any of the named
        // slots.
        while (slot < arguments.count && arguments.Parameter(slot) != parameter)
            ++slot;
        // The value the caller passed in goes along as `like`, to guide the type of an array that
        // comes back.
        value = slot < arguments.count ? FromVariant(arguments.holders[slot], arguments.Value(slot))
                                       : Py_NewRef(Py_None);
        if (value == nullptr)
            Py_CLEAR(values);
        else
            PyTuple_SET_ITEM(values, at++, value);
    }
    return values;
}

PyObject *Invoke(MethodObject *method, Arguments *arguments) {
    // Has to finish before FirstCutName and Convert, both of which call Parameter on every slot.
    for (Py_ssize_t slot = 0; slot < arguments->named(); ++slot) {
        HRESULT status = S_OK;
        if (!NamedId(method, PyTuple_GET_ITEM(arguments->kwnames, slot),
                     &arguments->named_ids[slot], &status))
            return status != S_OK ? Failure(reinterpret_cast<PyObject *>(method), status, nullptr,
                                            *arguments, slot)
                                  : nullptr;
    }
    const Py_ssize_t cut = FirstCutName(method, *arguments);
    if (cut >= 0)
        return Failure(reinterpret_cast<PyObject *>(method), kInvalidName, nullptr, *arguments,
                       cut);
    // Nothing has reached the component up to here, so a bad keyword, file name or value fails
    // without side effects of the method itself.
    if (!Convert(method, arguments)) return nullptr;
    DISPPARAMS parameters{arguments->count != 0 ? arguments->slots : nullptr,
                          arguments->named() != 0 ? arguments->named_ids : nullptr,
                          static_cast<UINT>(arguments->count),
                          static_cast<UINT>(arguments->named())};
    winapi::OwnedVariant result;
    winapi::OwnedException exception;
    // Stays out of range if the component does not report a position, and Argument turns that into
    // None.
    UINT wrong = ~0u;
    IDispatch *dispatch = reinterpret_cast<InterfaceObject *>(method->interface)->dispatch.Get();
    const HRESULT status = dispatch->Invoke(method->member, IID_NULL, 0, DISPATCH_METHOD,
                                            &parameters, &result, &exception, &wrong);
    if (FAILED(status)) {
        PyObject *details = status == DISP_E_EXCEPTION ? Details(&exception) : nullptr;
        // Invoke defines the argument position for these two statuses alone. It is an index into
        // the DISPPARAMS array, which is the slot number that Failure expects.
        const bool placed = status == DISP_E_TYPEMISMATCH || status == DISP_E_PARAMNOTFOUND;
        Failure(reinterpret_cast<PyObject *>(method), status, details, *arguments,
                placed ? static_cast<Py_ssize_t>(wrong) : -1);
        Py_XDECREF(details);
        return nullptr;
    }
    return Results(method, *arguments, result);
}

PyObject *Call(PyObject *self, PyObject *const *given, size_t flags, PyObject *kwnames) {
    Arguments arguments(given, flags, kwnames);
    if (arguments.count > kMostArguments) {
        // The arrays hold kMostArguments entries, but the destructor runs up to `count`: for 33
        // arguments it would clear past the end. Zero makes it touch nothing.
        arguments.count = 0;
        return Failure(self, DISP_E_BADPARAMCOUNT, nullptr, arguments, -1);
    }
    return Invoke(AsMethod(self), &arguments);
}

// Bits of the parameters listed in `indices`, a tuple of int.
bool BitsOf(PyObject *indices, std::uint64_t *bits) {
    *bits = 0;
    for (Py_ssize_t index = 0; index < PyTuple_GET_SIZE(indices); ++index) {
        const long parameter = PyLong_AsLong(PyTuple_GET_ITEM(indices, index));
        // -1 can be a real value as well as PyLong_AsLong's error sign; a real one falls to the
        // range check below.
        if (parameter == -1 && PyErr_Occurred()) return false;
        if (parameter < 0 || parameter >= kMarkedParameters) {
            PyErr_SetString(PyExc_ValueError, "parameter index out of range");
            return false;
        }
        *bits |= std::uint64_t{1} << parameter;
    }
    return true;
}

// Method(interface, name, member, parameter_names, in_out, file_names, has_retval)
PyObject *New(PyTypeObject *type, PyObject *args, PyObject *kwargs) {
    static const char *keywords[] = {"interface", "name",       "member",     "parameter_names",
                                     "in_out",    "file_names", "has_retval", nullptr};
    PyObject *interface, *name, *parameter_names, *in_out, *file_names;
    int member, has_retval;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O!UiO!O!O!p", const_cast<char **>(keywords),
                                     &InterfaceType, &interface, &name, &member, &PyTuple_Type,
                                     &parameter_names, &PyTuple_Type, &in_out, &PyTuple_Type,
                                     &file_names, &has_retval))
        return nullptr;
    std::uint64_t in_out_bits = 0, file_name_bits = 0;
    // Done before anything is allocated, so failure has nothing to undo. The tuple (0, 2) becomes
    // 0b101.
    if (!BitsOf(in_out, &in_out_bits) || !BitsOf(file_names, &file_name_bits)) return nullptr;
    PyObject *named_ids = PyDict_New();
    if (named_ids == nullptr) return nullptr;
    // tp_alloc zeroes the fields and may already show the object to the garbage collector;
    // Py_VISIT skips the null ones.
    MethodObject *method = AsMethod(type->tp_alloc(type, 0));
    if (method == nullptr) {
        Py_DECREF(named_ids);
        return nullptr;
    }
    method->vectorcall = Call;
    // The parsed arguments are borrowed, so each one that is kept needs its own reference.
    method->interface = Py_NewRef(interface);
    method->name = Py_NewRef(name);
    method->parameter_names = Py_NewRef(parameter_names);
    method->named_ids = named_ids;
    method->dict = nullptr;
    method->member = member;
    method->in_out = in_out_bits;
    method->file_names = file_name_bits;
    method->has_retval = has_retval != 0;
    return reinterpret_cast<PyObject *>(method);
}

// `dict` can hold whatever Python code sets on the method, even the method itself, and such a
// cycle is found through this visit.
int Traverse(PyObject *self, visitproc visit, void *arg) {
    MethodObject *method = AsMethod(self);
    Py_VISIT(method->interface);
    Py_VISIT(method->dict);
    return 0;
}

// Serves the collector and Deallocate alike. Py_CLEAR nulls a field before dropping its reference,
// so a second run does no harm.
int Clear(PyObject *self) {
    MethodObject *method = AsMethod(self);
    Py_CLEAR(method->interface);
    Py_CLEAR(method->name);
    Py_CLEAR(method->parameter_names);
    Py_CLEAR(method->named_ids);
    Py_CLEAR(method->dict);
    return 0;
}

void Deallocate(PyObject *self) {
    // Comes first, so that a collection set off while the fields are dropped does not walk a
    // half-cleared object.
    PyObject_GC_UnTrack(self);
    Clear(self);
    Py_TYPE(self)->tp_free(self);
}

PyObject *Representation(PyObject *self) {
    return PyUnicode_FromFormat("<zavrix method %U>", AsMethod(self)->name);
}

PyMemberDef members[] = {
    {"__name__", T_OBJECT, offsetof(MethodObject, name), READONLY, "the method's name"},
    {nullptr, 0, 0, 0, nullptr},
};

}  // namespace

PyTypeObject MethodType = [] {
    PyTypeObject type = StaticType("zavrix._zavrix.Method", sizeof(MethodObject), Deallocate,
                                   "A method of a Dispatch object; it keeps the object alive.");
    // Both flags are promises: HAVE_GC needs tp_traverse, and HAVE_VECTORCALL needs the offset and
    // a tp_call that behaves the same, which PyVectorcall_Call ensures by going through the same
    // pointer.
    type.tp_flags |= Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL;
    type.tp_vectorcall_offset = offsetof(MethodObject, vectorcall);
    type.tp_call = PyVectorcall_Call;
    type.tp_repr = Representation;
    type.tp_traverse = Traverse;
    type.tp_clear = Clear;
    type.tp_members = members;
    type.tp_dictoffset = offsetof(MethodObject, dict);
    type.tp_new = New;
    return type;
}();

}  // namespace zavrix_python
