"""Python values to VARIANTs and back.

A VARIANT is addressed as (buffer, offset, base): `buffer` supports the buffer protocol, the
VARIANT starts at `offset` in it and `base` is the buffer's address. Scalars are written and
read in place by their published layout; BSTRs, SAFEARRAYs, decimals, currency and dates go
through the OLE Automation functions, and VariantClear frees whatever a VARIANT owns.
"""

import array
import ctypes
import datetime
import decimal
import struct

from . import _native as native
from ._errors import DISP_E_PARAMNOTFOUND, check

VARIANT_SIZE = 24

VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR = range(9)
VT_DISPATCH, VT_ERROR, VT_BOOL, VT_VARIANT, VT_UNKNOWN, VT_DECIMAL = range(9, 15)
VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT = range(16, 24)
VT_RECORD = 36
VT_ARRAY = 0x2000
VT_BYREF = 0x4000

_TYPE = struct.Struct("<H")
_POINTER = struct.Struct("<H6xQ")
_MISSING = struct.Struct("<H6xi")
_SCALAR = {vt: struct.Struct("<H6x" + code) for vt, code in (
    (VT_I4, "i"), (VT_I8, "q"), (VT_R8, "d"), (VT_BOOL, "h"))}

# Typed arrays: the element type of each array.array type code, and back.
_ELEMENT_CODES = {VT_I1: "b", VT_UI1: "B", VT_I2: "h", VT_UI2: "H", VT_I4: "i", VT_UI4: "I",
                  VT_INT: "i", VT_UINT: "I", VT_I8: "q", VT_UI8: "Q", VT_R4: "f", VT_R8: "d"}
_SIGNED = {1: VT_I1, 2: VT_I2, 4: VT_I4, 8: VT_I8}
_UNSIGNED = {1: VT_UI1, 2: VT_UI2, 4: VT_UI4, 8: VT_UI8}
_ARRAY_TYPES = {code: (_SIGNED if code.islower() else _UNSIGNED)[array.array(code).itemsize]
                for code in "bBhHiIlLqQ"}
_ARRAY_TYPES.update(f=VT_R4, d=VT_R8)

# Element values read from memory, by element type.
_ELEMENT_FORMATS = {vt: struct.Struct("<" + code) for vt, code in _ELEMENT_CODES.items()}
_ELEMENT_FORMATS[VT_BOOL] = struct.Struct("<h")
_ELEMENT_FORMATS[VT_ERROR] = struct.Struct("<i")
_DOUBLE = struct.Struct("<d")
_INT64 = struct.Struct("<q")
_POINTER_VALUE = struct.Struct("<Q")
_ELEMENT_SIZES = {VT_VARIANT: VARIANT_SIZE, VT_BSTR: 8, VT_DISPATCH: 8, VT_DATE: 8, VT_CY: 8,
                  VT_DECIMAL: 16, VT_BOOL: 2, VT_ERROR: 4}
_ELEMENT_SIZES.update({vt: form.size for vt, form in _ELEMENT_FORMATS.items()
                       if vt not in _ELEMENT_SIZES})

# Types whose VARIANTs own nothing, which VariantClear would leave as they are.
_PLAIN_TYPES = frozenset(range(VT_DISPATCH)) - {VT_BSTR} | frozenset(
    {VT_ERROR, VT_BOOL, VT_DECIMAL}) | frozenset(range(VT_I1, VT_UINT + 1))

_INT32 = range(-2**31, 2**31)
_INT64_RANGE = range(-2**63, 2**63)


def view(address, size):
    """The memory at `address` as a writable buffer."""
    return (ctypes.c_char * size).from_address(address)


def clear(buffer, offset, base):
    """Frees what the VARIANT owns and leaves it empty."""
    vt = _TYPE.unpack_from(buffer, offset)[0]
    if vt in _PLAIN_TYPES or vt & VT_BYREF:
        _TYPE.pack_into(buffer, offset, VT_EMPTY)
    else:
        check(native.VariantClear(base + offset))


def put_missing(buffer, offset):
    """An omitted argument."""
    _MISSING.pack_into(buffer, offset, VT_ERROR, DISP_E_PARAMNOTFOUND)


# Python to VARIANT. Each writer fills an empty VARIANT; what it allocates belongs to the
# VARIANT from the moment it is stored, so that clearing the VARIANT frees it on any path.

def put(value, buffer, offset, base):
    """Stores `value` into the empty VARIANT at `offset`."""
    writer = WRITERS.get(type(value))
    if writer is None:
        writer = _writer_for(type(value))
    writer(value, buffer, offset, base)


def _writer_for(kind):
    for ancestor in kind.__mro__:
        if ancestor in WRITERS:
            return WRITERS[ancestor]
    raise TypeError(f"no VARIANT type for {kind.__name__}")


def _put_none(value, buffer, offset, base):
    _TYPE.pack_into(buffer, offset, VT_EMPTY)


def _put_int(value, buffer, offset, base):
    if value in _INT32:
        _SCALAR[VT_I4].pack_into(buffer, offset, VT_I4, value)
    elif value in _INT64_RANGE:
        _SCALAR[VT_I8].pack_into(buffer, offset, VT_I8, value)
    else:
        raise OverflowError(f"{value} does not fit a 64-bit integer")


def _put_bool(value, buffer, offset, base):
    _SCALAR[VT_BOOL].pack_into(buffer, offset, VT_BOOL, -1 if value else 0)


def _put_float(value, buffer, offset, base):
    _SCALAR[VT_R8].pack_into(buffer, offset, VT_R8, value)


def _put_str(value, buffer, offset, base):
    _POINTER.pack_into(buffer, offset, VT_BSTR, native.alloc_bstr(value))


def _put_datetime(value, buffer, offset, base):
    time = native.SYSTEMTIME(value.year, value.month, 0, value.day, value.hour, value.minute,
                             value.second, value.microsecond // 1000)
    if not native.SystemTimeToVariantTime(ctypes.byref(time), base + offset + 8):
        raise ValueError(f"{value} is no DATE")
    _TYPE.pack_into(buffer, offset, VT_DATE)


def _put_date(value, buffer, offset, base):
    _put_datetime(datetime.datetime.combine(value, datetime.time()), buffer, offset, base)


def _put_decimal(value, buffer, offset, base):
    # The DECIMAL overlays the VARIANT's first 16 bytes; its reserved word is the type word.
    check(native.VarDecFromStr(native.utf16(format(value, "f")), native.LOCALE_EN_US, 0,
                               base + offset))
    _TYPE.pack_into(buffer, offset, VT_DECIMAL)


def put_dispatch(value, buffer, offset, base):
    interface = value._interface
    interface.add_ref()
    _POINTER.pack_into(buffer, offset, VT_DISPATCH, interface.pointer)


def _new_array(element_type, count, buffer, offset):
    """An array of `count` elements, stored into the VARIANT; the address of its data."""
    safearray = native.SafeArrayCreateVector(element_type, 0, count)
    if not safearray:
        raise MemoryError("SafeArrayCreateVector")
    _POINTER.pack_into(buffer, offset, VT_ARRAY | element_type, safearray)
    return safearray


def _fill_array(safearray, fill):
    data = ctypes.c_void_p()
    check(native.SafeArrayAccessData(safearray, ctypes.byref(data)))
    try:
        fill(data.value)
    finally:
        check(native.SafeArrayUnaccessData(safearray))


def _put_typed(element_type, values, buffer, offset):
    source = memoryview(values).cast("B")
    count = len(source) // _ELEMENT_SIZES[element_type]
    safearray = _new_array(element_type, count, buffer, offset)
    if count:
        _fill_array(safearray, lambda data: ctypes.memmove(data, _address_of(source),
                                                           len(source)))


def _address_of(source):
    """A ctypes view of the bytes of `source`, a copy only when they are read-only."""
    kind = ctypes.c_char * len(source)
    return kind.from_buffer_copy(source) if source.readonly else kind.from_buffer(source)


def _put_bytes(value, buffer, offset, base):
    _put_typed(VT_UI1, value, buffer, offset)


def _put_array(value, buffer, offset, base):
    element_type = _ARRAY_TYPES.get(value.typecode)
    if element_type is None:
        raise TypeError(f"no VARIANT array for type code {value.typecode!r}")
    _put_typed(element_type, value, buffer, offset)


def _put_sequence(value, buffer, offset, base):
    safearray = _new_array(VT_VARIANT, len(value), buffer, offset)

    def fill(data):
        elements = view(data, VARIANT_SIZE * len(value))
        for index, item in enumerate(value):
            put(item, elements, index * VARIANT_SIZE, data)

    if value:
        _fill_array(safearray, fill)


WRITERS = {
    type(None): _put_none, bool: _put_bool, int: _put_int, float: _put_float, str: _put_str,
    bytes: _put_bytes, bytearray: _put_bytes, memoryview: _put_bytes,
    array.array: _put_array, list: _put_sequence, tuple: _put_sequence,
    datetime.datetime: _put_datetime, datetime.date: _put_date, decimal.Decimal: _put_decimal,
}


# VARIANT to Python.

def get(buffer, offset, base, like=None):
    """The value of the VARIANT at `offset`. `like`, the value that went into an in/out
    argument, chooses between equivalent Python types for an array that comes back."""
    vt = _TYPE.unpack_from(buffer, offset)[0]
    if vt & VT_ARRAY:
        pointer = _POINTER_VALUE.unpack_from(buffer, offset + 8)[0]
        if vt & VT_BYREF:
            pointer = ctypes.c_void_p.from_address(pointer).value
        return _get_array(pointer, vt & 0xFFF, like)
    if vt == VT_BYREF | VT_VARIANT:
        target = _POINTER_VALUE.unpack_from(buffer, offset + 8)[0]
        return get(view(target, VARIANT_SIZE), 0, target, like)
    if vt == VT_DECIMAL:
        return _read_element(VT_DECIMAL, buffer, offset, base + offset)
    return _read_element(vt, buffer, offset + 8, base + offset + 8)


def _read_element(vt, buffer, offset, address):
    """The value of type `vt` stored at `offset` (at `address`)."""
    form = _ELEMENT_FORMATS.get(vt)
    if form is not None:
        value = form.unpack_from(buffer, offset)[0]
        if vt == VT_BOOL:
            return value != 0
        if vt == VT_ERROR:
            return None if value == DISP_E_PARAMNOTFOUND else value
        return value
    if vt in (VT_EMPTY, VT_NULL):
        return None
    if vt == VT_BSTR:
        return native.read_bstr(_POINTER_VALUE.unpack_from(buffer, offset)[0])
    if vt == VT_DATE:
        return _date(_DOUBLE.unpack_from(buffer, offset)[0])
    if vt == VT_CY:
        return _currency(_INT64.unpack_from(buffer, offset)[0])
    if vt == VT_DECIMAL:
        return _decimal(address)
    if vt == VT_DISPATCH:
        return _dispatch(_POINTER_VALUE.unpack_from(buffer, offset)[0])
    if vt == VT_VARIANT:
        return get(buffer, offset, address - offset)
    raise TypeError(f"no Python value for VARIANT type {vt:#x}")


def _date(days):
    time = native.SYSTEMTIME()
    if not native.VariantTimeToSystemTime(days, ctypes.byref(time)):
        raise ValueError(f"DATE {days} is out of range")
    return datetime.datetime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                             time.wSecond, time.wMilliseconds * 1000)


def _text_of(convert, value):
    text = ctypes.c_void_p()
    check(convert(value, native.LOCALE_EN_US, 0, ctypes.byref(text)))
    return native.take_bstr(text.value)


def _decimal(address):
    return decimal.Decimal(_text_of(native.VarBstrFromDec, address))


def _currency(value):
    return decimal.Decimal(_text_of(native.VarBstrFromCy, value))


def _dispatch(pointer):
    if not pointer:
        return None
    from ._dispatch import Dispatch, DispatchInterface
    interface = DispatchInterface(pointer)
    interface.add_ref()
    return Dispatch(interface)


def _get_array(safearray, element_type, like):
    if not safearray:
        return None
    dimensions = native.SafeArrayGetDim(safearray)
    if dimensions != 1:
        raise TypeError(f"arrays of {dimensions} dimensions are not supported")
    lower, upper = ctypes.c_int32(), ctypes.c_int32()
    check(native.SafeArrayGetLBound(safearray, 1, ctypes.byref(lower)))
    check(native.SafeArrayGetUBound(safearray, 1, ctypes.byref(upper)))
    count = max(upper.value - lower.value + 1, 0)
    result = []
    _fill_array(safearray, lambda data: result.append(
        _elements(data, count, element_type, like)))
    return result[0]


def _elements(data, count, element_type, like):
    size = _ELEMENT_SIZES.get(element_type)
    if size is None:
        raise TypeError(f"no Python value for arrays of VARIANT type {element_type:#x}")
    code = _ELEMENT_CODES.get(element_type)
    if code is not None:
        raw = ctypes.string_at(data, count * size) if count else b""
        if element_type == VT_UI1 and not isinstance(like, array.array):
            return bytearray(raw) if isinstance(like, bytearray) else raw
        if isinstance(like, array.array) and _ARRAY_TYPES.get(like.typecode) == element_type:
            code = like.typecode
        values = array.array(code)
        values.frombytes(raw)
        return values
    memory = view(data, count * size) if count else b""
    return [_read_element(element_type, memory, index * size, data + index * size)
            for index in range(count)]
