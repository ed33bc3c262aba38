"""Drives the Zavrix automation component from Python by name.

    import zavrix
    with zavrix.Dispatch("Zavrix") as z:
        z.Initialize(zavrix.ModeOfOperation.ZVX_MODE_RDWR)

The enumerations of the component's type library are IntEnum and IntFlag classes of this
module (zavrix.ModeOfOperation, zavrix.TextFormat, ...); zavrix.constants has their constants
flat.
"""

from ._constants import Constants
from ._dispatch import Dispatch
from ._errors import ComError
from ._library import module_library, module_path, type_library_path
from ._registration import register, unregister

__version__ = "0.2.0"

constants = Constants("Zavrix")

__all__ = ["ComError", "Constants", "Dispatch", "constants", "module_path", "register",
           "type_library_path", "unregister"]


def _enumerations():
    library = module_library()
    return library.enums if library is not None else {}


def __getattr__(name):
    enumerations = _enumerations() if not name.startswith("_") else {}
    if name in enumerations:
        return enumerations[name]
    raise AttributeError(f"module 'zavrix' has no attribute {name!r}")


def __dir__():
    return sorted(set(globals()) | set(_enumerations()))
