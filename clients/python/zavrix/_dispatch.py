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
_BYREF_VARIANT = values.VT_BYREF | values.VT_VARIANT
_IID_NULL = ctypes.addressof(native.IID_NULL)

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


class _Plan:
    """Where the arguments of one shape of call go in the block: for each argument, in the
    order of DISPPARAMS (named first, then positional last to first), its VARIANT and, for an
    in/out parameter, the VARIANT it refers to; then, for each in/out parameter, where its
    value comes back and which argument went in."""

    __slots__ = ("size", "slots", "outs", "ids")

    def __init__(self, info, positional, ids):
        parameters = list(ids) + list(range(positional - 1, -1, -1))
        arguments_at = _IDS_AT + 8 * ((len(ids) + 1) // 2)
        holder_at = arguments_at + _VARIANT * len(parameters)
        self.slots, holders = [], {}
        for index, parameter in enumerate(parameters):
            holder = None
            if parameter in info.in_out:
                holder = holders[parameter] = holder_at
                holder_at += _VARIANT
            self.slots.append((arguments_at + index * _VARIANT, holder))
        self.size = holder_at
        self.outs = [(holders[parameter], parameters.index(parameter))
                     if parameter in holders else None for parameter in info.in_out]
        self.ids = struct.pack(f"<{len(ids)}i", *ids)


class Method:
    """A method of a Dispatch object; it keeps the object alive."""

    __slots__ = ("_interface", "_name", "_member", "_info", "_named", "_plans")

    def __init__(self, interface, name, member, info):
        self._interface = interface
        self._name = name
        self._member = member
        self._info = info
        self._named = {}
        self._plans = {}

    def __call__(self, *arguments, **named):
        if named:
            names = tuple(named)
            ids = self._named_ids(names)
            given = (*named.values(), *reversed(arguments))
        else:
            names = ids = ()
            given = arguments[::-1]
        plan = self._plan(len(arguments), ids)
        block = ctypes.create_string_buffer(plan.size)
        base = ctypes.addressof(block)
        try:
            for (offset, holder), value in zip(plan.slots, given):
                if holder is not None:
                    values.put(value, block, holder, base)
                    _REFERENCE.pack_into(block, offset, _BYREF_VARIANT, base + holder)
                elif value is None:
                    values.put_missing(block, offset)
                else:
                    values.put(value, block, offset, base)
            block[_IDS_AT:_IDS_AT + len(plan.ids)] = plan.ids
            _DISPPARAMS.pack_into(block, 0, base + plan.slots[0][0] if given else 0,
                                  base + _IDS_AT, len(given), len(ids))
            interface = self._interface
            status = interface.invoke(interface.pointer, self._member, _IID_NULL, 0,
                                      DISPATCH_METHOD, base, base + _RESULT_AT,
                                      base + _EXCEPINFO_AT, base + _ARGERR_AT)
            if status < 0:
                raise self._failure(status, block, names, len(arguments))
            return self._results(plan, block, base, given)
        finally:
            for offset, holder in plan.slots:
                values.clear(block, offset, base)
                if holder is not None:
                    values.clear(block, holder, base)
            values.clear(block, _RESULT_AT, base)

    def _named_ids(self, names):
        ids = self._named.get(names)
        if ids is None:
            ids = self._named[names] = self._interface.ids_of_names((self._name,) + names)[1:]
        return ids

    def _plan(self, positional, ids):
        plan = self._plans.get((positional, ids))
        if plan is None:
            plan = self._plans[positional, ids] = _Plan(self._info, positional, ids)
        return plan

    def _results(self, plan, block, base, given):
        retval = values.get(block, _RESULT_AT, base) if self._info.has_retval else None
        if not plan.outs:
            return retval
        outs = tuple(None if out is None else values.get(block, out[0], base, like=given[out[1]])
                     for out in plan.outs)
        return (retval,) + outs if self._info.has_retval else outs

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
