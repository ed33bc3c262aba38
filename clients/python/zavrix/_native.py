"""The platform libraries, found and loaded once, with the C functions that the client calls.

TRESK_LIBRARY_PATH lists the folders (separated by ':') that hold libtreskcom, libtreskoleaut
and the module zavrix.so; without it they are looked for in the lib folders of the installed
prefixes (this Python's prefix, /usr/local, /usr), where `cmake --install` puts them.
"""

import ctypes
import os
import sys
import sysconfig

LIBRARY_PATH_VARIABLE = "TRESK_LIBRARY_PATH"

HRESULT = ctypes.c_int32
BSTR = ctypes.c_void_p


class GUID(ctypes.Structure):
    _fields_ = [("Data1", ctypes.c_uint32), ("Data2", ctypes.c_uint16),
                ("Data3", ctypes.c_uint16), ("Data4", ctypes.c_ubyte * 8)]


class SYSTEMTIME(ctypes.Structure):
    _fields_ = [(name, ctypes.c_uint16) for name in
                ("wYear", "wMonth", "wDayOfWeek", "wDay", "wHour", "wMinute", "wSecond",
                 "wMilliseconds")]


def search_folders():
    """The folders searched for the libraries and the module, in order."""
    listed = os.environ.get(LIBRARY_PATH_VARIABLE)
    if listed:
        return [folder for folder in listed.split(os.pathsep) if folder]
    prefixes = dict.fromkeys([sys.prefix, "/usr/local", "/usr"])
    multiarch = sysconfig.get_config_var("MULTIARCH")
    libs = ["lib", "lib64"] + ([os.path.join("lib", multiarch)] if multiarch else [])
    return [os.path.join(prefix, lib) for prefix in prefixes for lib in libs]


def find_file(*names):
    """The first of `names` present in the searched folders, or None."""
    for folder in search_folders():
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                return path
    return None


def module_path():
    """The path of zavrix.so in the searched folders, or None."""
    return find_file("zavrix.so")


def _load(stem):
    path = find_file(stem + ".so.0", stem + ".so")
    if path is None:
        raise OSError(f"{stem}.so not found in {search_folders()}; set {LIBRARY_PATH_VARIABLE} "
                      "to the folders that hold the platform libraries")
    # Global, so that the module that COM loads later meets this very copy.
    return ctypes.CDLL(path, mode=ctypes.RTLD_GLOBAL)


def _declare(library, name, result, *arguments):
    function = getattr(library, name)
    function.restype = result
    function.argtypes = arguments
    return function


_P = ctypes.c_void_p
_U32 = ctypes.c_uint32
_I32 = ctypes.c_int32
_U16 = ctypes.c_uint16

oleaut = _load("libtreskoleaut")
com = _load("libtreskcom")

SysAllocStringByteLen = _declare(oleaut, "SysAllocStringByteLen", BSTR, ctypes.c_char_p, _U32)
SysFreeString = _declare(oleaut, "SysFreeString", None, BSTR)
SysStringByteLen = _declare(oleaut, "SysStringByteLen", _U32, BSTR)
SafeArrayCreateVector = _declare(oleaut, "SafeArrayCreateVector", _P, _U16, _I32, _U32)
SafeArrayDestroy = _declare(oleaut, "SafeArrayDestroy", HRESULT, _P)
SafeArrayGetDim = _declare(oleaut, "SafeArrayGetDim", _U32, _P)
SafeArrayGetLBound = _declare(oleaut, "SafeArrayGetLBound", HRESULT, _P, _U32, _P)
SafeArrayGetUBound = _declare(oleaut, "SafeArrayGetUBound", HRESULT, _P, _U32, _P)
SafeArrayGetVartype = _declare(oleaut, "SafeArrayGetVartype", HRESULT, _P, _P)
SafeArrayAccessData = _declare(oleaut, "SafeArrayAccessData", HRESULT, _P, _P)
SafeArrayUnaccessData = _declare(oleaut, "SafeArrayUnaccessData", HRESULT, _P)
VariantClear = _declare(oleaut, "VariantClear", HRESULT, _P)
VarDecFromStr = _declare(oleaut, "VarDecFromStr", HRESULT, ctypes.c_char_p, _U32, _U32, _P)
VarBstrFromDec = _declare(oleaut, "VarBstrFromDec", HRESULT, _P, _U32, _U32, _P)
VarBstrFromCy = _declare(oleaut, "VarBstrFromCy", HRESULT, ctypes.c_int64, _U32, _U32, _P)
SystemTimeToVariantTime = _declare(oleaut, "SystemTimeToVariantTime", _I32, _P, _P)
VariantTimeToSystemTime = _declare(oleaut, "VariantTimeToSystemTime", _I32, ctypes.c_double, _P)

CoInitialize = _declare(com, "CoInitialize", HRESULT, _P)
CLSIDFromString = _declare(com, "CLSIDFromString", HRESULT, ctypes.c_char_p, _P)
CoCreateInstance = _declare(com, "CoCreateInstance", HRESULT, _P, _P, _U32, _P, _P)

IID_NULL = GUID.in_dll(com, "IID_NULL")
IID_IDispatch = GUID.in_dll(com, "IID_IDispatch")

LOCALE_EN_US = 0x0409


def utf16(text):
    """`text` as zero-terminated UTF-16 units, for the functions that take a wide string."""
    return text.encode("utf-16-le", "surrogatepass") + b"\0\0"


def alloc_bstr(text):
    """A BSTR holding `text`; the caller frees it (or hands it to a VARIANT)."""
    units = text.encode("utf-16-le", "surrogatepass")
    bstr = SysAllocStringByteLen(units, len(units))
    if not bstr:
        raise MemoryError("SysAllocStringByteLen")
    return bstr


def read_bstr(bstr):
    """The text of a BSTR (a null BSTR is the empty text)."""
    if not bstr:
        return ""
    return ctypes.string_at(bstr, SysStringByteLen(bstr)).decode("utf-16-le", "surrogatepass")


def take_bstr(bstr):
    """The text of a BSTR that the caller owns, which is freed."""
    try:
        return read_bstr(bstr)
    finally:
        SysFreeString(bstr)
