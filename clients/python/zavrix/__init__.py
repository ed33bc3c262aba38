"""Drives the Zavrix automation component from Python by name.

    import zavrix
    z = zavrix.Dispatch("Zavrix")
    z.Initialize(zavrix.constants.ZVX_MODE_RDWR)
"""

from ._constants import Constants
from ._dispatch import Dispatch
from ._errors import ComError
from ._native import LIBRARY_PATH_VARIABLE, module_path
from ._registration import register, unregister

constants = Constants("Zavrix")

__all__ = ["ComError", "Constants", "Dispatch", "LIBRARY_PATH_VARIABLE", "constants",
           "module_path", "register", "unregister"]
