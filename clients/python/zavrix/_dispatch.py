"""Dispatch: a COM object driven by name through IDispatch."""

import ctypes
import struct
import threading

from . import _native as native
from . import _values as values
from ._errors import (DISP_E_EXCEPTION, DISP_E_PARAMNOTFOUND, DISP_E_TYPEMISMATCH,
                      DISP_E_UNKNOWNNAME, ComError, check)
from ._interfaces import Interface, method
from ._typeinfo import MethodInfo, TypeInfo

CLSCTX_INPROC_SERVER = 0x1
DISPATCH_METHOD = 0x1

_P = ctypes.c_void_p
_INVOKE_TYPES = (ctypes.c_int32, _P, ctypes.c_uint32, ctypes.c_uint16, _P, _P, _P, _P)

# One block per call: DISPPARAMS, the result, EXCEPINFO, the argument error, then the named
# arguments' ids, the arguments and the VARIANTs that in/out arguments refer to.
_DISPPARAMS = struct.Struct("<QQII")
_RESULT_AT, _EXCEPINFO_AT, _ARGERR_AT, _IDS_AT = 24, 48, 112, 120
_EXCEPINFO = struct.Struct("<H6xQQQ16xQi")
_ARGERR = struct.Struct("<I")
_REFERENCE = struct.Struct("<H6xQ")
_VARIANT = values.VARIANT_SIZE

_apartment = threading.local()
_methods_by_type = {}


def _enter_apartment():
    """Initialises COM on this thread once; it stays initialised for the thread's life."""
    if not getattr(_apartment, "entered", False):
        check(native.CoInitialize(None))
        _apartment.entered = True


class DispatchInterface(Interface):
    __slots__ = ("invoke",)
    GET_TYPE_INFO, GET_IDS_OF_NAMES, INVOKE = 4, 5, 6

    def __init__(self, pointer):
        super().__init__(pointer)
        self.invoke = method(pointer, self.INVOKE, native.HRESULT, *_INVOKE_TYPES)

    def ids_of_names(self, names):
        """The member id of names[0], then the parameter numbers of the others."""
        units = [ctypes.create_string_buffer(native.utf16(name)) for name in names]
        texts = (_P * len(names))(*(ctypes.addressof(unit) for unit in units))
        ids = (ctypes.c_int32 * len(names))()
        check(self.call(self.GET_IDS_OF_NAMES, ctypes.byref(native.IID_NULL), texts, len(names),
                        0, ids, argtypes=(_P, _P, ctypes.c_uint32, ctypes.c_uint32, _P)))
        return tuple(ids)

    def type_info(self):
        info = ctypes.c_void_p()
        check(self.call(self.GET_TYPE_INFO, 0, 0, ctypes.byref(info),
                        argtypes=(ctypes.c_uint32, ctypes.c_uint32, _P)))
        return TypeInfo(info.value) if info.value else None


def _create(name):
    _enter_apartment()
    clsid = native.GUID()
    check(native.CLSIDFromString(native.utf16(name), ctypes.byref(clsid)))
    pointer = ctypes.c_void_p()
    check(native.CoCreateInstance(ctypes.byref(clsid), None, CLSCTX_INPROC_SERVER,
                                  ctypes.byref(native.IID_IDispatch), ctypes.byref(pointer)))
    return DispatchInterface(pointer.value)


def _methods_of(interface):
    """MethodInfo by member id, read once per type from the type information."""
    info = interface.type_info()
    if info is None:
        return {}
    guid = info.guid()
    found = _methods_by_type.get(guid)
    if found is None:
        found = _methods_by_type[guid] = info.methods()
    return found


class Dispatch:
    """The object of class `name` (a ProgID or a "{CLSID}"), or one that a call returned.

    Its attributes are its methods. A call returns the retval; a method with in/out
    parameters returns a tuple of the retval, then the in/out values in parameter order.
    """

    def __init__(self, name):
        interface = name if isinstance(name, DispatchInterface) else _create(name)
        self._interface = interface
        self._methods = _methods_of(interface)

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        try:
            (member,) = self._interface.ids_of_names([name])
        except ComError as error:
            if error.hresult == DISP_E_UNKNOWNNAME:
                raise AttributeError(f"no method {name!r}") from None
            raise
        bound = Method(self._interface, name, member, self._methods.get(member, MethodInfo()))
        self.__dict__[name] = bound
        return bound

    def __repr__(self):
        return f"<zavrix.Dispatch at {self._interface.pointer:#x}>"


values.WRITERS[Dispatch] = values.put_dispatch


class Method:
    """A method of a Dispatch object; it keeps the object alive."""

    __slots__ = ("_interface", "_name", "_member", "_info", "_named")

    def __init__(self, interface, name, member, info):
        self._interface = interface
        self._name = name
        self._member = member
        self._info = info
        self._named = {}

    def __call__(self, *arguments, **named):
        names = tuple(named)
        ids = self._named_ids(names) if names else ()
        positional = len(arguments)
        count = positional + len(names)
        in_out = self._in_out_slots(positional, ids)
        block_size = _IDS_AT + 8 * ((len(ids) + 1) // 2)
        arguments_at = block_size
        holders_at = arguments_at + _VARIANT * count
        block = ctypes.create_string_buffer(holders_at + _VARIANT * len(in_out))
        base = ctypes.addressof(block)
        try:
            given = list(named.values()) + list(reversed(arguments))
            parameters = list(ids) + list(range(positional - 1, -1, -1))
            for index, (value, parameter) in enumerate(zip(given, parameters)):
                self._put_argument(value, in_out.get(parameter), block, base,
                                   arguments_at + index * _VARIANT, holders_at)
            if ids:
                struct.pack_into(f"<{len(ids)}i", block, _IDS_AT, *ids)
            _DISPPARAMS.pack_into(block, 0, base + arguments_at, base + _IDS_AT, count, len(ids))
            status = self._interface.invoke(
                self._interface.pointer, self._member, ctypes.addressof(native.IID_NULL), 0,
                DISPATCH_METHOD, base, base + _RESULT_AT, base + _EXCEPINFO_AT, base + _ARGERR_AT)
            if status < 0:
                raise self._failure(status, block, names, positional)
            return self._results(block, base, holders_at, in_out, given, parameters)
        finally:
            for offset in range(arguments_at, len(block), _VARIANT):
                values.clear(block, offset, base)
            values.clear(block, _RESULT_AT, base)

    def _named_ids(self, names):
        ids = self._named.get(names)
        if ids is None:
            ids = self._named[names] = self._interface.ids_of_names((self._name,) + names)[1:]
        return ids

    def _in_out_slots(self, positional, ids):
        """Holder number by parameter number, for the in/out parameters given."""
        given = set(range(positional)) | set(ids)
        return {parameter: number for number, parameter in
                enumerate(p for p in self._info.in_out if p in given)}

    @staticmethod
    def _put_argument(value, holder, block, base, offset, holders_at):
        if holder is None:
            if value is None:
                values.put_missing(block, offset)
            else:
                values.put(value, block, offset, base)
            return
        target = holders_at + holder * _VARIANT
        values.put(value, block, target, base)
        _REFERENCE.pack_into(block, offset, values.VT_BYREF | values.VT_VARIANT, base + target)

    def _results(self, block, base, holders_at, in_out, given, parameters):
        info = self._info
        retval = values.get(block, _RESULT_AT, base) if info.has_retval else None
        if not info.in_out:
            return retval
        sent = dict(zip(parameters, given))
        outs = tuple(
            values.get(block, holders_at + in_out[parameter] * _VARIANT, base,
                       like=sent[parameter]) if parameter in in_out else None
            for parameter in info.in_out)
        return (retval,) + outs if info.has_retval else outs

    @staticmethod
    def _failure(status, block, names, positional):
        argument = None
        if status in (DISP_E_TYPEMISMATCH, DISP_E_PARAMNOTFOUND):
            index = _ARGERR.unpack_from(block, _ARGERR_AT)[0]
            argument = names[index] if index < len(names) else (
                positional - 1 - (index - len(names)))
        if status != DISP_E_EXCEPTION:
            return ComError(status, argument=argument)
        return _exception(status, block)


def _exception(status, block):
    """The ComError of a DISP_E_EXCEPTION; frees the EXCEPINFO's strings."""
    code, source, description, help_file, fill_in, scode = _EXCEPINFO.unpack_from(
        block, _EXCEPINFO_AT)
    if fill_in:
        ctypes.CFUNCTYPE(native.HRESULT, _P)(fill_in)(ctypes.addressof(block) + _EXCEPINFO_AT)
        code, source, description, help_file, fill_in, scode = _EXCEPINFO.unpack_from(
            block, _EXCEPINFO_AT)
    texts = [native.take_bstr(bstr) if bstr else None
             for bstr in (source, description, help_file)]
    return ComError(status, source=texts[0], description=texts[1], scode=scode or code)
