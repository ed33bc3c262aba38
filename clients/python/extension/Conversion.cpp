/*
 * Converts Python values to VARIANTs and back. ToVariant picks a type by testing the value's
 * Python type in a fixed order and leaves the work to a Put function, which fills the target or
 * returns false with a Python exception set. FromVariant strips references, then sends arrays to
 * FromArray and single values to FromElement. Numeric vectors are copied as one block, while other
 * vectors are converted item by item, and nested VARIANTs recurse in both directions.
 * InitializeConversion must have succeeded first, because the rest uses the date API and the
 * global objects it loads without testing them.
 */
#include "Conversion.h"

#include <datetime.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include <winapi/Owners.h>

#include "Interface.h"
#include "Sizes.h"
#include "Text.h"

namespace zavrix_python {
namespace {

// One fixed locale for both directions, so that decimal texts use a point whatever the user's
// settings are; decimal.Decimal would not parse a comma.
constexpr LCID kEnglishUnitedStates = 0x0409;

// These four are owned references, set by InitializeConversion and kept from then on.
PyObject *g_decimal = nullptr;      // decimal.Decimal
PyObject *g_array = nullptr;        // array.array
PyObject *g_frombytes = nullptr;    // "frombytes"
PyObject *g_fixed_point = nullptr;  // "f"

// Typed arrays ---------------------------------------------------------------------------------

// The element type of a buffer's format ("<i", "d", ...), or VT_EMPTY for one that has none.
VARTYPE ElementTypeOfFormat(const char *format, Py_ssize_t itemsize) {
    // By the buffer protocol, a missing format means unsigned bytes.
    if (format == nullptr) return VT_UI1;
    // Only native and little-endian prefixes are skipped. With '>' or '!' the prefix stays in
    // front, so ">i" fails the one-letter test below and is refused instead of being copied with
    // its bytes in the wrong order.
    if (*format == '@' || *format == '=' || *format == '<') ++format;
    if (format[0] == '\0' || format[1] != '\0') return VT_EMPTY;
    switch (format[0]) {
        case 'f':
            return itemsize == 4 ? VT_R4 : VT_EMPTY;
        case 'd':
            return itemsize == 8 ? VT_R8 : VT_EMPTY;
        // The item size decides, not the letter, because the width of a letter varies: 'l' has 8
        // bytes in native format on 64-bit Linux and 4 bytes in "<l".
        case 'b':
        case 'h':
        case 'i':
        case 'l':
        case 'q':
            return itemsize == 1   ? VT_I1
                   : itemsize == 2 ? VT_I2
                   : itemsize == 4 ? VT_I4
                   : itemsize == 8 ? VT_I8
                                   : VT_EMPTY;
        case 'B':
        case 'H':
        case 'I':
        case 'L':
        case 'Q':
            return itemsize == 1   ? VT_UI1
                   : itemsize == 2 ? VT_UI2
                   : itemsize == 4 ? VT_UI4
                   : itemsize == 8 ? VT_UI8
                                   : VT_EMPTY;
    }
    return VT_EMPTY;
}

// The array.array type code and element size of a typed element type, or none.
bool TypedElement(VARTYPE type, char *code, UINT *size) {
    switch (type) {
        case VT_I1:
            *code = 'b', *size = 1;
            return true;
        case VT_UI1:
            *code = 'B', *size = 1;
            return true;
        case VT_I2:
            *code = 'h', *size = 2;
            return true;
        case VT_UI2:
            *code = 'H', *size = 2;
            return true;
        case VT_I4:
        case VT_INT:
            *code = 'i', *size = 4;
            return true;
        case VT_UI4:
        case VT_UINT:
            *code = 'I', *size = 4;
            return true;
        case VT_I8:
            *code = 'q', *size = 8;
            return true;
        case VT_UI8:
            *code = 'Q', *size = 8;
            return true;
        case VT_R4:
            *code = 'f', *size = 4;
            return true;
        case VT_R8:
            *code = 'd', *size = 8;
            return true;
        // Both outputs stay untouched here; callers may use them only after a true result, or set
        // them beforehand as ElementSize does with 0.
        default:
            return false;
    }
}

VARTYPE Normalized(VARTYPE type) {
    return type == VT_INT ? VT_I4 : type == VT_UINT ? VT_UI4 : type;
}

// A new vector of `count` elements of `type`, stored into `target`.
SAFEARRAY *NewVector(VARTYPE type, Py_ssize_t count, VARIANT *target) {
    SAFEARRAY *array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(count));
    if (array == nullptr) {
        PyErr_NoMemory();
        return nullptr;
    }
    // From here the target owns the vector, also when filling it fails later; whoever owns the
    // target has to clear it in that case too.
    target->vt = VT_ARRAY | type;
    target->parray = array;
    return array;
}

// The memory of a buffer, copied once to `data` in C order.
bool CopyOut(const Py_buffer &view, void *data) {
    if (PyBuffer_IsContiguous(&view, 'C')) {
        // An empty buffer may have a null address, which memcpy must not be given even for 0
        // bytes.
        if (view.len != 0) std::memcpy(data, view.buf, view.len);
        return true;
    }
    // Gathers a buffer with gaps, such as memoryview(data)[::2], into consecutive elements.
    return PyBuffer_ToContiguous(data, &view, view.len, 'C') == 0;
}

// A buffer's memory, copied once into a typed vector.
bool PutBuffer(PyObject *value, VARIANT *target) {
    Py_buffer view;
    // Asking for strides lets exporters of non-contiguous memory answer; CopyOut deals with the
    // gaps. The shape is not kept: a 2 by 3 buffer becomes a vector of 6 elements.
    if (PyObject_GetBuffer(value, &view, PyBUF_FORMAT | PyBUF_STRIDES) != 0) return false;
    const VARTYPE type = ElementTypeOfFormat(view.format, view.itemsize);
    bool stored = false;
    if (type == VT_EMPTY) {
        PyErr_Format(PyExc_TypeError, "no VARIANT array for %s of format '%s'",
                     Py_TYPE(value)->tp_name, view.format);
    } else if (!RefuseTooLarge(view.len, Py_TYPE(value)->tp_name)) {
        // `len` is in bytes: 24 bytes of 8-byte items make 3 elements.
        SAFEARRAY *array = NewVector(type, view.len / view.itemsize, target);
        stored = array != nullptr && CopyOut(view, array->pvData);
    }
    PyBuffer_Release(&view);
    return stored;
}

// Adds "item N: " before the message of the exception being raised.
void PrefixItem(Py_ssize_t index) {
    PyObject *type, *value, *traceback;
    // Fetching clears the error indicator and hands over three references. They are either
    // released after the new exception is raised or given back by PyErr_Restore. Nested lists add
    // one prefix per level: a bad third item in the second item of a list reads "item 1: item 2:
    // ...".
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject *text = value != nullptr ? PyObject_Str(value) : nullptr;
    if (text != nullptr) {
        PyErr_Format(type, "item %zd: %U", index, text);
        Py_DECREF(text);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    } else {
        // The message could not be made into text, so the original exception goes back unchanged,
        // replacing the one that PyObject_Str raised.
        PyErr_Restore(type, value, traceback);
    }
}

// A list or tuple, each item a VARIANT of a vector of VARIANTs.
bool PutSequence(PyObject *value, VARIANT *target) {
    // The unchecked macros rely on ToVariant having tested for a list or tuple.
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(value);
    if (RefuseTooLarge(count * static_cast<Py_ssize_t>(sizeof(VARIANT)), "a list")) return false;
    SAFEARRAY *array = NewVector(VT_VARIANT, count, target);
    if (array == nullptr) return false;
    auto *elements = static_cast<VARIANT *>(array->pvData);
    for (Py_ssize_t index = 0; index < count; ++index) {
        // Converting an item may run Python code that changes the list: hold the item.
        if (index >= PySequence_Fast_GET_SIZE(value)) {
            PyErr_SetString(PyExc_RuntimeError, "the list changed while it was converted");
            return false;
        }
        PyObject *item = PySequence_Fast_GET_ITEM(value, index);
        Py_INCREF(item);
        const bool stored = ToVariant(item, &elements[index]);
        Py_DECREF(item);
        if (!stored) {
            PrefixItem(index);
            return false;
        }
    }
    return true;
}

// Scalars --------------------------------------------------------------------------------------

bool PutInteger(PyObject *value, VARIANT *target) {
    int overflow = 0;
    // A number beyond 64 bits is reported through `overflow` without an exception, so the error is
    // raised here.
    const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (overflow != 0) {
        PyErr_Format(PyExc_OverflowError, "%R does not fit a 64-bit integer", value);
        return false;
    }
    // -1 is also a valid number; only a pending exception makes it a failure.
    if (number == -1 && PyErr_Occurred()) return false;
    // The smallest fitting type is chosen of the two: 2147483647 becomes VT_I4, 2147483648 becomes
    // VT_I8.
    if (number >= std::numeric_limits<LONG>::min() && number <= std::numeric_limits<LONG>::max()) {
        target->vt = VT_I4;
        target->lVal = static_cast<LONG>(number);
    } else {
        target->vt = VT_I8;
        target->llVal = number;
    }
    return true;
}

bool PutText(PyObject *value, VARIANT *target) {
    BSTR bstr = NewBstr(value);
    if (bstr == nullptr) return false;
    target->vt = VT_BSTR;
    target->bstrVal = bstr;
    return true;
}

bool PutDateTime(PyObject *value, VARIANT *target) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(PyDateTime_GET_YEAR(value));
    time.wMonth = static_cast<WORD>(PyDateTime_GET_MONTH(value));
    time.wDay = static_cast<WORD>(PyDateTime_GET_DAY(value));
    // A plain date has no time fields, so reading them is limited to a datetime; for a date they
    // stay 0, which is midnight.
    if (PyDateTime_Check(value)) {
        time.wHour = static_cast<WORD>(PyDateTime_DATE_GET_HOUR(value));
        time.wMinute = static_cast<WORD>(PyDateTime_DATE_GET_MINUTE(value));
        time.wSecond = static_cast<WORD>(PyDateTime_DATE_GET_SECOND(value));
        // Microseconds are cut, not rounded: 123999 gives 123 ms.
        time.wMilliseconds = static_cast<WORD>(PyDateTime_DATE_GET_MICROSECOND(value) / 1000);
    }
    DOUBLE days = 0;
    if (!SystemTimeToVariantTime(&time, &days)) {
        PyErr_Format(PyExc_ValueError, "%R has no DATE", value);
        return false;
    }
    target->vt = VT_DATE;
    target->date = days;
    return true;
}

bool PutDecimal(PyObject *value, VARIANT *target) {
    // The "f" format writes no exponent, so Decimal("1E+3") arrives at the parser as "1000".
    PyObject *text = PyObject_Format(value, g_fixed_point);
    if (text == nullptr) return false;
    const winapi::OwnedBstr units(NewBstr(text));
    Py_DECREF(text);
    if (!units) return false;
    DECIMAL decimal{};
    const HRESULT status = VarDecFromStr(units.Get(), kEnglishUnitedStates, 0, &decimal);
    if (FAILED(status)) {
        PyErr_Format(status == DISP_E_OVERFLOW ? PyExc_OverflowError : PyExc_ValueError,
                     "%R has no DECIMAL", value);
        return false;
    }
    // A DECIMAL covers the whole VARIANT, and its reserved first word lies on `vt`. The type must
    // therefore be stored second, or the copy would overwrite it.
    target->decVal = decimal;
    target->vt = VT_DECIMAL;
    return true;
}

// Back to Python -------------------------------------------------------------------------------

// A decimal.Decimal from a text that an OLE conversion made, which it takes over.
PyObject *DecimalFromText(HRESULT status, BSTR text) {
    // Taken over before the status is looked at, so that the text is released on the failing path
    // as well.
    const winapi::OwnedBstr owned(text);
    if (FAILED(status)) {
        PyErr_Format(PyExc_ValueError, "no text for a currency or decimal value (0x%08X)",
                     static_cast<unsigned>(status));
        return nullptr;
    }
    PyObject *unicode = TextOf(text);
    if (unicode == nullptr) return nullptr;
    // Going through text keeps the decimal digits exact, which a float in between would not.
    PyObject *number = PyObject_CallOneArg(g_decimal, unicode);
    Py_DECREF(unicode);
    return number;
}

PyObject *DateFrom(DATE days) {
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(days, &time)) {
        // PyErr_Format has no conversion for floating-point numbers, so the value is formatted
        // here first.
        char text[32];
        std::snprintf(text, sizeof(text), "%g", days);
        PyErr_Format(PyExc_ValueError, "the DATE %s is out of range", text);
        return nullptr;
    }
    // Python counts microseconds: 250 ms become 250000. The result has no time zone.
    return PyDateTime_FromDateAndTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                                      time.wSecond, time.wMilliseconds * 1000);
}

// The value of type `type` stored at `value`.
PyObject *FromElement(VARTYPE type, const void *value) {
    // `value` is the address of the bare element, not of a VARIANT around it. This lets one switch
    // serve array elements, by-reference pointers and the value field of a VARIANT.
    switch (type) {
        case VT_EMPTY:
        case VT_NULL:
            Py_RETURN_NONE;
        case VT_I1:
            return PyLong_FromLong(*static_cast<const CHAR *>(value));
        case VT_UI1:
            return PyLong_FromLong(*static_cast<const BYTE *>(value));
        case VT_I2:
            return PyLong_FromLong(*static_cast<const SHORT *>(value));
        case VT_UI2:
            return PyLong_FromLong(*static_cast<const USHORT *>(value));
        case VT_I4:
        case VT_INT:
            return PyLong_FromLong(*static_cast<const LONG *>(value));
        case VT_UI4:
        case VT_UINT:
            return PyLong_FromUnsignedLong(*static_cast<const ULONG *>(value));
        case VT_I8:
            return PyLong_FromLongLong(*static_cast<const LONGLONG *>(value));
        case VT_UI8:
            return PyLong_FromUnsignedLongLong(*static_cast<const ULONGLONG *>(value));
        case VT_R4:
            return PyFloat_FromDouble(*static_cast<const FLOAT *>(value));
        case VT_R8:
            return PyFloat_FromDouble(*static_cast<const DOUBLE *>(value));
        case VT_BOOL:
            // VARIANT_TRUE is -1, so the test is for non-zero, not for 1.
            return PyBool_FromLong(*static_cast<const VARIANT_BOOL *>(value) != 0);
        case VT_ERROR: {
            const SCODE code = *static_cast<const SCODE *>(value);
            // This code is how Automation marks an omitted optional argument. Other codes come
            // back as signed numbers: 0x80004005 is -2147467259.
            if (code == DISP_E_PARAMNOTFOUND) Py_RETURN_NONE;
            return PyLong_FromLong(code);
        }
        case VT_BSTR:
            return TextOf(*static_cast<const BSTR *>(value));
        case VT_DATE:
            return DateFrom(*static_cast<const DATE *>(value));
        case VT_CY: {
            BSTR text = nullptr;
            const HRESULT status =
                VarBstrFromCy(*static_cast<const CY *>(value), kEnglishUnitedStates, 0, &text);
            return DecimalFromText(status, text);
        }
        case VT_DECIMAL: {
            BSTR text = nullptr;
            const HRESULT status =
                VarBstrFromDec(static_cast<const DECIMAL *>(value), kEnglishUnitedStates, 0, &text);
            return DecimalFromText(status, text);
        }
        case VT_DISPATCH:
            return WrapDispatch(*static_cast<IDispatch *const *>(value));
        case VT_VARIANT:
            // `like` is not passed on, so byte arrays nested in a list come back as bytes, even
            // where a bytearray went in.
            return FromVariant(*static_cast<const VARIANT *>(value), nullptr);
    }
    PyErr_Format(PyExc_TypeError, "no Python value for VARIANT type 0x%x", type);
    return nullptr;
}

UINT ElementSize(VARTYPE type) {
    char code;
    UINT size = 0;
    if (TypedElement(type, &code, &size)) return size;
    switch (type) {
        case VT_VARIANT:
            return sizeof(VARIANT);
        case VT_BSTR:
        case VT_DISPATCH:
            return sizeof(void *);
        case VT_DATE:
        case VT_CY:
            return 8;
        case VT_DECIMAL:
            return sizeof(DECIMAL);
        case VT_BOOL:
            return sizeof(VARIANT_BOOL);
        case VT_ERROR:
            return sizeof(SCODE);
    }
    // 0 tells FromArray to refuse the array.
    return 0;
}

// The type code for typed elements of `type`: that of `like` when it is an array.array of the
// same element type, else the type's own.
char TypeCodeFor(VARTYPE type, char own, PyObject *like) {
    Py_buffer view;
    if (like == nullptr || !PyObject_TypeCheck(like, reinterpret_cast<PyTypeObject *>(g_array)) ||
        PyObject_GetBuffer(like, &view, PyBUF_FORMAT) != 0) {
        // Also drops the exception of a failed buffer request; the type's own code is a good
        // enough answer then.
        PyErr_Clear();
        return own;
    }
    // An array.array reports its bare type letter as format. Where 'l' has 8 bytes, VT_I8 values
    // keep the 'l' of `like` instead of the default 'q'; VT_I4 values do not match it and get 'i'.
    const char code = view.format[0];
    const bool same =
        Normalized(ElementTypeOfFormat(view.format, view.itemsize)) == Normalized(type);
    PyBuffer_Release(&view);
    return same ? code : own;
}

// Typed elements, copied once: bytes (or the bytearray that went in) for bytes unless an
// array.array went in, else an array.array.
PyObject *FromTypedElements(VARTYPE type, const void *data, Py_ssize_t count, PyObject *like) {
    char code;
    UINT size;
    // The result is not tested: the caller must pass a type that TypedElement knows, or `code` and
    // `size` would be unset. FromArray makes sure of that.
    TypedElement(type, &code, &size);
    const Py_ssize_t bytes = count * size;
    const char *memory = static_cast<const char *>(data);
    const bool wants_array =
        like != nullptr && PyObject_TypeCheck(like, reinterpret_cast<PyTypeObject *>(g_array));
    if (type == VT_UI1 && !wants_array) {
        // This makes a new bytearray of the same kind; the object in `like` is not written to.
        if (like != nullptr && PyByteArray_Check(like))
            return PyByteArray_FromStringAndSize(memory, bytes);
        return PyBytes_FromStringAndSize(memory, bytes);
    }
    const char typecode[2] = {TypeCodeFor(type, code, like), '\0'};
    PyObject *values = PyObject_CallFunction(g_array, "s", typecode);
    // Without elements the new array is already complete, and `data` need not point to memory that
    // a view could be made of.
    if (values == nullptr || bytes == 0) return values;
    // The view lets frombytes read the vector directly, without a bytes object in between. It
    // borrows the memory, so it must be gone before FromArray ends its access.
    PyObject *view = PyMemoryView_FromMemory(const_cast<char *>(memory), bytes, PyBUF_READ);
    PyObject *done =
        view != nullptr ? PyObject_CallMethodOneArg(values, g_frombytes, view) : nullptr;
    Py_XDECREF(view);
    if (done == nullptr) Py_CLEAR(values);
    Py_XDECREF(done);
    return values;
}

PyObject *ListOfElements(VARTYPE type, const char *data, Py_ssize_t count, UINT size) {
    PyObject *list = PyList_New(count);
    // A failed item clears the list, which releases the items stored so far and ends the loop
    // through its condition. PyList_SET_ITEM takes over the item's reference, so a stored item is
    // not released here.
    for (Py_ssize_t index = 0; list != nullptr && index < count; ++index) {
        PyObject *item = FromElement(type, data + index * size);
        if (item == nullptr)
            Py_CLEAR(list);
        else
            PyList_SET_ITEM(list, index, item);
    }
    return list;
}

PyObject *FromArray(SAFEARRAY *array, VARTYPE type, PyObject *like) {
    if (array == nullptr) Py_RETURN_NONE;
    const UINT dimensions = SafeArrayGetDim(array);
    if (dimensions != 1) {
        PyErr_Format(PyExc_TypeError, "arrays of %u dimensions have no Python value", dimensions);
        return nullptr;
    }
    const UINT size = ElementSize(type);
    // The conversions step through the data by the size derived from the type, so an array whose
    // own element size differs is refused rather than read at wrong offsets.
    if (size == 0 || SafeArrayGetElemsize(array) != size) {
        PyErr_Format(PyExc_TypeError, "no Python value for arrays of VARIANT type 0x%x", type);
        return nullptr;
    }
    // These starting values describe an empty array, should a bound not be delivered.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    // Both bounds are inclusive: 0 and 2 give 3 elements, 0 and -1 give none. Widening before the
    // subtraction keeps far-apart bounds from overflowing a LONG.
    const Py_ssize_t count = upper >= lower ? Py_ssize_t{upper} - lower + 1 : 0;
    void *data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        PyErr_SetString(PyExc_RuntimeError, "the array's data cannot be accessed");
        return nullptr;
    }
    char code;
    UINT typed;
    PyObject *values = TypedElement(type, &code, &typed)
                           ? FromTypedElements(type, data, count, like)
                           : ListOfElements(type, static_cast<const char *>(data), count, size);
    // Access ends only after the elements have been converted, and also when that failed and
    // `values` is null.
    SafeArrayUnaccessData(array);
    return values;
}

}  // namespace

bool InitializeConversion() {
    // Fills the static PyDateTimeAPI pointer that the PyDate and PyDateTime macros in this file go
    // through.
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) return false;
    PyObject *decimal = PyImport_ImportModule("decimal");
    PyObject *array = PyImport_ImportModule("array");
    if (decimal != nullptr) g_decimal = PyObject_GetAttrString(decimal, "Decimal");
    if (array != nullptr) g_array = PyObject_GetAttrString(array, "array");
    // The attributes fetched above are references of their own, so the modules can be let go.
    // After a failed import the matching global stays null, and the final test reports it.
    Py_XDECREF(decimal);
    Py_XDECREF(array);
    g_frombytes = PyUnicode_InternFromString("frombytes");
    g_fixed_point = PyUnicode_InternFromString("f");
    return g_decimal != nullptr && g_array != nullptr && g_frombytes != nullptr &&
           g_fixed_point != nullptr;
}

// The target is overwritten without being cleared, so it must not own anything on entry.
bool ToVariant(PyObject *value, VARIANT *target) {
    if (value == Py_None) {
        target->vt = VT_EMPTY;
        return true;
    }
    // Must come before the integer test: bool is a subclass of int, and True would otherwise
    // become the VT_I4 value 1.
    if (PyBool_Check(value)) {
        target->vt = VT_BOOL;
        target->boolVal = value == Py_True ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    }
    if (PyLong_Check(value)) return PutInteger(value, target);
    if (PyFloat_Check(value)) {
        target->vt = VT_R8;
        target->dblVal = PyFloat_AS_DOUBLE(value);
        return true;
    }
    if (PyUnicode_Check(value)) return PutText(value, target);
    if (PyList_Check(value) || PyTuple_Check(value)) return PutSequence(value, target);
    // Accepts a datetime too, since that is a subclass of date; PutDateTime tells them apart.
    if (PyDate_Check(value)) return PutDateTime(value, target);
    if (PyObject_TypeCheck(value, reinterpret_cast<PyTypeObject *>(g_decimal)))
        return PutDecimal(value, target);
    if (PyObject_CheckBuffer(value)) return PutBuffer(value, target);
    IDispatch *dispatch = DispatchOf(value);
    if (dispatch != nullptr) {
        // The target needs a reference of its own, because clearing it releases one.
        dispatch->AddRef();
        target->vt = VT_DISPATCH;
        target->pdispVal = dispatch;
        return true;
    }
    // A null result may come with an exception already set; it is passed on instead of being
    // replaced by the general TypeError.
    if (PyErr_Occurred()) return false;
    PyErr_Format(PyExc_TypeError, "no VARIANT type for %s", Py_TYPE(value)->tp_name);
    return false;
}

PyObject *FromVariant(const VARIANT &source, PyObject *like) {
    const VARTYPE type = source.vt & VT_TYPEMASK;
    const bool by_reference = (source.vt & VT_BYREF) != 0;
    // Arrays come first because they may be by reference as well: the pointer then leads to the
    // SAFEARRAY pointer, not to an element.
    if (source.vt & VT_ARRAY)
        return FromArray(by_reference ? *source.pparray : source.parray, type, like);
    // Followed here rather than in FromElement, which would lose `like`.
    if (source.vt == (VT_BYREF | VT_VARIANT)) return FromVariant(*source.pvarVal, like);
    if (by_reference) return FromElement(type, source.byref);
    // A DECIMAL starts at the beginning of the VARIANT, over `vt`, while the other values share
    // the address of `llVal` behind it.
    if (type == VT_DECIMAL) return FromElement(type, &source.decVal);
    return FromElement(type, &source.llVal);
}

}  // namespace zavrix_python
