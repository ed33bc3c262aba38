"""What the type information says: the parameters of each method and the library's constants."""

import contextlib
import ctypes

from . import _native as native
from . import _values as values
from ._errors import check
from ._interfaces import Interface

PARAMFLAG_FIN = 0x1
PARAMFLAG_FOUT = 0x2
PARAMFLAG_FRETVAL = 0x8
TKIND_ENUM = 0

_P = ctypes.c_void_p


class TYPEDESC(ctypes.Structure):
    _fields_ = [("lptdesc", ctypes.c_void_p), ("vt", ctypes.c_uint16)]


class PARAMDESC(ctypes.Structure):
    _fields_ = [("pparamdescex", ctypes.c_void_p), ("wParamFlags", ctypes.c_uint16)]


class ELEMDESC(ctypes.Structure):
    _fields_ = [("tdesc", TYPEDESC), ("paramdesc", PARAMDESC)]


class FUNCDESC(ctypes.Structure):
    _fields_ = [("memid", ctypes.c_int32), ("lprgscode", ctypes.c_void_p),
                ("lprgelemdescParam", ctypes.POINTER(ELEMDESC)), ("funckind", ctypes.c_int32),
                ("invkind", ctypes.c_int32), ("callconv", ctypes.c_int32),
                ("cParams", ctypes.c_int16), ("cParamsOpt", ctypes.c_int16),
                ("oVft", ctypes.c_int16), ("cScodes", ctypes.c_int16),
                ("elemdescFunc", ELEMDESC), ("wFuncFlags", ctypes.c_uint16)]


class VARDESC(ctypes.Structure):
    _fields_ = [("memid", ctypes.c_int32), ("lpstrSchema", ctypes.c_void_p),
                ("lpvarValue", ctypes.c_void_p), ("elemdescVar", ELEMDESC),
                ("wVarFlags", ctypes.c_uint16), ("varkind", ctypes.c_int32)]


class TYPEATTR(ctypes.Structure):
    _fields_ = [("guid", native.GUID), ("lcid", ctypes.c_uint32), ("dwReserved", ctypes.c_uint32),
                ("memidConstructor", ctypes.c_int32), ("memidDestructor", ctypes.c_int32),
                ("lpstrSchema", ctypes.c_void_p), ("cbSizeInstance", ctypes.c_uint32),
                ("typekind", ctypes.c_int32), ("cFuncs", ctypes.c_uint16),
                ("cVars", ctypes.c_uint16), ("cImplTypes", ctypes.c_uint16),
                ("cbSizeVft", ctypes.c_uint16), ("cbAlignment", ctypes.c_uint16),
                ("wTypeFlags", ctypes.c_uint16), ("wMajorVerNum", ctypes.c_uint16),
                ("wMinorVerNum", ctypes.c_uint16), ("tdescAlias", TYPEDESC),
                ("idldescType", PARAMDESC)]


assert (ctypes.sizeof(FUNCDESC), ctypes.sizeof(VARDESC), ctypes.sizeof(TYPEATTR)) == (88, 64, 96)


class MethodInfo:
    """A method's shape: which parameters are in/out (by index) and whether it has a retval."""

    __slots__ = ("in_out", "has_retval")

    def __init__(self, in_out=(), has_retval=True):
        self.in_out = tuple(in_out)
        self.has_retval = has_retval


class TypeInfo(Interface):
    __slots__ = ()
    GET_TYPE_ATTR, GET_FUNC_DESC, GET_VAR_DESC = 3, 5, 6
    GET_DOCUMENTATION = 12
    GET_CONTAINING_TYPE_LIB = 18
    RELEASE_TYPE_ATTR, RELEASE_FUNC_DESC, RELEASE_VAR_DESC = 19, 20, 21

    @contextlib.contextmanager
    def _described(self, get_slot, release_slot, index, kind):
        """A description, released when the block ends."""
        pointer = ctypes.c_void_p()
        arguments = (index, ctypes.byref(pointer)) if index is not None else (
            ctypes.byref(pointer),)
        argtypes = (ctypes.c_uint32, _P) if index is not None else (_P,)
        check(self.call(get_slot, *arguments, argtypes=argtypes))
        try:
            yield kind.from_address(pointer.value)
        finally:
            self.call(release_slot, pointer, argtypes=(_P,), result=None)

    def type_attr(self):
        return self._described(self.GET_TYPE_ATTR, self.RELEASE_TYPE_ATTR, None, TYPEATTR)

    def func_desc(self, index):
        return self._described(self.GET_FUNC_DESC, self.RELEASE_FUNC_DESC, index, FUNCDESC)

    def var_desc(self, index):
        return self._described(self.GET_VAR_DESC, self.RELEASE_VAR_DESC, index, VARDESC)

    def name_of(self, memid):
        name = ctypes.c_void_p()
        check(self.call(self.GET_DOCUMENTATION, memid, ctypes.byref(name), None, None, None,
                        argtypes=(ctypes.c_int32, _P, _P, _P, _P)))
        return native.take_bstr(name.value)

    def containing_library(self):
        library, index = ctypes.c_void_p(), ctypes.c_uint32()
        check(self.call(self.GET_CONTAINING_TYPE_LIB, ctypes.byref(library), ctypes.byref(index),
                        argtypes=(_P, _P)))
        return TypeLib(library.value)

    def guid(self):
        with self.type_attr() as attributes:
            return bytes(attributes.guid)

    def methods(self):
        """MethodInfo of every function, by member id."""
        with self.type_attr() as attributes:
            count = attributes.cFuncs
        found = {}
        for index in range(count):
            with self.func_desc(index) as function:
                found[function.memid] = _method_info(function)
        return found

    def constants(self):
        """Name and value of every constant that the type describes."""
        with self.type_attr() as attributes:
            count = attributes.cVars
        found = {}
        for index in range(count):
            with self.var_desc(index) as variable:
                if variable.lpvarValue:
                    value = values.get(values.view(variable.lpvarValue, values.VARIANT_SIZE), 0,
                                       variable.lpvarValue)
                    found[self.name_of(variable.memid)] = value
        return found


def _method_info(function):
    in_out, has_retval = [], False
    for index in range(function.cParams):
        flags = function.lprgelemdescParam[index].paramdesc.wParamFlags
        if flags & PARAMFLAG_FRETVAL:
            has_retval = True
        elif flags & PARAMFLAG_FOUT:
            in_out.append(index)
    return MethodInfo(in_out, has_retval)


class TypeLib(Interface):
    __slots__ = ()
    GET_TYPE_INFO_COUNT, GET_TYPE_INFO, GET_TYPE_INFO_TYPE = 3, 4, 5

    def type_infos(self, kind):
        """The type descriptions of TYPEKIND `kind`."""
        count = self.call(self.GET_TYPE_INFO_COUNT, result=ctypes.c_uint32)
        for index in range(count):
            found = ctypes.c_int32()
            check(self.call(self.GET_TYPE_INFO_TYPE, index, ctypes.byref(found),
                            argtypes=(ctypes.c_uint32, _P)))
            if found.value == kind:
                info = ctypes.c_void_p()
                check(self.call(self.GET_TYPE_INFO, index, ctypes.byref(info),
                                argtypes=(ctypes.c_uint32, _P)))
                yield TypeInfo(info.value)

    def constants(self):
        """Every constant of the library's enumerations, by name."""
        found = {}
        for info in self.type_infos(TKIND_ENUM):
            found.update(info.constants())
        return found
