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


def type_library_path(resource=1):
    """The file of the component's type library `resource`: 1 for IZavrix's, 2 for IZavrix2's
    (files of any size): zavrix.tlb or zavrix2.tlb beside the module, else the module."""
    number = "" if resource == 1 else str(resource)
    if MODULE_FOLDER is not None:
        path = os.path.join(MODULE_FOLDER, f"zavrix{number}.tlb")
        if os.path.isfile(path):
            return path
    module = module_path()
    return module + "\\" + number if module and number else module


def module_libraries():
    """The component's own type libraries, read from its files; empty when they are not at
    hand."""
    if not _module_library:
        paths = [type_library_path(1), type_library_path(2)]
        if all(paths):
            _module_library.extend(load_all(paths))
    return _module_library


def module_library():
    """The component's first type library (IZavrix's, with the enumerations), or None."""
    libraries = module_libraries()
    return libraries[0] if libraries else None


def load(path, imported=()):
    """The type library at `path`, which may use the libraries `imported`."""
    return Library(_zavrix.load_type_library(path), enumeration, imported)


def load_all(paths):
    """The type libraries at `paths`, each of which may use those before it."""
    libraries = []
    for path in paths:
        libraries.append(load(path, tuple(libraries)))
    return libraries


def library_of(interface):
    """(library, interface info) of an object's type, read once per type; (None, None) for an
    object without type information."""
    guid = _zavrix.type_guid(interface)
    if guid is None:
        return None, None
    found = _by_type.get(guid)
    if found is None:
        own = module_libraries()
        library = next((library for library in own if guid in library.interfaces), None)
        if library is None:
            library = Library(_zavrix.describe(interface), enumeration, tuple(own))
        found = _by_type[guid] = (library, library.interfaces.get(guid))
    return found
