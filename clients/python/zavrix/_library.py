"""The type libraries: the module's own, read from its file without the registry, and those of
objects, read once per type through the object's type information."""

import enum
import os

from . import _zavrix
from ._typeinfo import Library

try:
    from ._location import MODULE_FOLDER
except ImportError:  # a package assembled by hand, without its build
    MODULE_FOLDER = None

# Enumerations whose values combine as bits.
_FLAG_ENUMERATIONS = {"ModeOfOperation", "TextFormat", "SearchOptions", "TextSearchOptions"}

_by_type = {}
_module_library = []


def enumeration(described):
    """The IntEnum or IntFlag class of an enumeration of the type library."""
    base = enum.IntFlag if described["name"] in _FLAG_ENUMERATIONS else enum.IntEnum
    members = [(name, value) for name, value, _ in described["constants"]]
    kind = base(described["name"], members, module="zavrix")
    kind.__doc__ = described["doc"] or None
    for name, _, doc in described["constants"]:
        if doc:
            getattr(kind, name).__doc__ = doc
    return kind


def module_path():
    """The path of the component's module zavrix.so, or None."""
    if MODULE_FOLDER is None:
        return None
    path = os.path.join(MODULE_FOLDER, "zavrix.so")
    return path if os.path.isfile(path) else None


def type_library_path():
    """The component's type library file: zavrix.tlb beside the module, else the module."""
    if MODULE_FOLDER is not None:
        path = os.path.join(MODULE_FOLDER, "zavrix.tlb")
        if os.path.isfile(path):
            return path
    return module_path()


def module_library():
    """The component's own type library, read from its file; None when it is not at hand."""
    if not _module_library:
        path = type_library_path()
        _module_library.append(load(path) if path else None)
    return _module_library[0]


def load(path):
    """The type library at `path`."""
    return Library(_zavrix.load_type_library(path), enumeration)


def library_of(interface):
    """(library, interface info) of an object's type, read once per type; (None, None) for an
    object without type information."""
    guid = _zavrix.type_guid(interface)
    if guid is None:
        return None, None
    found = _by_type.get(guid)
    if found is None:
        own = module_library()
        library = own if own is not None and guid in own.interfaces else Library(
            _zavrix.describe(interface), enumeration)
        found = _by_type[guid] = (library, library.interfaces.get(guid))
    return found
