"""Interface pointers: methods called through the object's table of functions, Release on death."""

import ctypes

from ._native import HRESULT

_P = ctypes.c_void_p
_prototypes = {}
_functions = {}


def method(pointer, slot, result, *arguments):
    """The function in `slot` of the table of the interface at `pointer`, bound to nothing: call
    it with the pointer first. Functions are cached by address, so every object of a class
    shares them."""
    table = ctypes.c_void_p.from_address(pointer).value
    address = ctypes.c_void_p.from_address(table + slot * ctypes.sizeof(_P)).value
    key = (address, result, arguments)
    function = _functions.get(key)
    if function is None:
        signature = (result, arguments)
        prototype = _prototypes.get(signature)
        if prototype is None:
            prototype = ctypes.CFUNCTYPE(result, _P, *arguments)
            _prototypes[signature] = prototype
        function = prototype(address)
        _functions[key] = function
    return function


class Interface:
    """An owned reference to a COM interface: released once, when the Python object dies or
    `release` is called."""

    __slots__ = ("pointer", "__weakref__")

    # Slots of IUnknown.
    ADD_REF = 1
    RELEASE = 2

    def __init__(self, pointer):
        self.pointer = pointer

    def call(self, slot, *arguments, argtypes=(), result=HRESULT):
        return method(self.pointer, slot, result, *argtypes)(self.pointer, *arguments)

    def add_ref(self):
        self.call(self.ADD_REF, result=ctypes.c_uint32)

    def release(self):
        pointer, self.pointer = self.pointer, None
        if pointer:
            method(pointer, self.RELEASE, ctypes.c_uint32)(pointer)

    def __del__(self):
        try:
            self.release()
        except Exception:  # the interpreter is shutting down
            pass
