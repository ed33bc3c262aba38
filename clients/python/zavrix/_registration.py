"""Registering a module through its own server functions."""

import os

from . import _zavrix


def register(path):
    """Registers the module at `path`: its classes and its type library."""
    _zavrix.call_server_function(os.path.abspath(path), "DllRegisterServer")


def unregister(path):
    """Removes what `register` wrote."""
    _zavrix.call_server_function(os.path.abspath(path), "DllUnregisterServer")
