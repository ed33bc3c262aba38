"""Registering a module through its own server functions."""

import ctypes
import os

from . import _native as native
from ._errors import check


def _call_server_function(path, name):
    module = ctypes.CDLL(os.path.abspath(path))
    function = getattr(module, name)
    function.restype = native.HRESULT
    function.argtypes = ()
    check(function())


def register(path):
    """Registers the module at `path`: its classes and its type library."""
    _call_server_function(path, "DllRegisterServer")


def unregister(path):
    """Removes what `register` wrote."""
    _call_server_function(path, "DllUnregisterServer")
