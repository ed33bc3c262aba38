"""Dispatch: a COM object driven by name through IDispatch; each call is one Invoke made by the
extension module."""

import os

from . import _errors, _zavrix
from ._errors import CO_E_CLASSSTRING, DISP_E_UNKNOWNNAME, REGDB_E_CLASSNOTREG, ComError
from ._library import library_of, module_path


def _create(name):
    try:
        return _zavrix.create(name)
    except ComError as error:
        # A ProgID that names no registered class cannot become a class identifier.
        unknown_name = (error.hresult == CO_E_CLASSSTRING and not name.startswith("{")
                        and "\0" not in name)
        if error.hresult != REGDB_E_CLASSNOTREG and not unknown_name:
            raise
        module = module_path() or "zavrix.so"
        raise ComError(error.hresult, advice=(
            f"the class {name!r} is not registered; register its module once with "
            f"`zavrix-register {module}` or "
            f"`python3 -c 'import zavrix; zavrix.register(zavrix.module_path())'`")) from None


def _bind(interface, name, member, info, names):
    """The extension's Method for one method, documented from the type information; `names`
    are the interface's methods, among which a 64-bit namesake (SetPosition64 of SetPosition)
    is named when a number does not fit."""
    if info is None:
        method = _zavrix.Method(interface, name, member, (), (), (), True)
        method.__doc__ = f"{name}(...): a method without type information"
        return method
    method = _zavrix.Method(interface, info.name, member, info.parameter_names, info.in_out,
                            info.file_names, info.retval is not None)
    method._info = info
    method._wider = info.name + "64" if info.name + "64" in names else None
    method.__doc__ = info.doc
    method.__signature__ = info.signature
    return method


class Dispatch:
    """The object of class `name` (a ProgID or a "{CLSID}"), or one that a call returned.

    Its attributes are its methods. A call returns the retval; a method with in/out
    parameters returns a tuple of the retval, then the in/out values in parameter order.
    As a context manager it calls Close at the end of the block.
    """

    def __init__(self, name):
        interface = name if isinstance(name, _zavrix.Interface) else _create(name)
        self._interface = interface
        self._identity = interface.identity()
        self._library, self._type = library_of(interface)

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        try:
            (member,) = self._interface.ids_of_names((name,))
        except ComError as error:
            if error.hresult != DISP_E_UNKNOWNNAME:
                raise
            known = self._type.names if self._type else ()
            raise AttributeError(f"{self._name()} has no method {name!r}"
                                 + _errors.suggestions(name, known)) from None
        info = self._type.by_member.get(member) if self._type else None
        bound = _bind(self._interface, name, member, info, self._type.names if self._type else ())
        self.__dict__[name] = bound
        return bound

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(self._type.names if self._type else ()))

    def _name(self):
        """The class's name from the type library, else the interface's, else "object"."""
        if self._type is None:
            return "object"
        return self._library.class_of(self._type.name) or self._type.name

    def __repr__(self):
        return f"<zavrix.Dispatch {self._name()}: {self._binding()}>"

    def _binding(self):
        """Whether a file is bound, and which: asked with GetFile alone, which leaves the
        object's failure state as it is (GetName would clear it)."""
        if self._type is None or "GetFile" not in self._type.names:
            return f"at {self._identity:#x}"
        try:
            descriptor = self.GetFile()
        except ComError:
            descriptor = -1
        if descriptor < 0:
            return "no file"
        try:
            return f"file {os.readlink(f'/proc/self/fd/{descriptor}')!r}"
        except OSError:
            return f"file descriptor {descriptor}"

    def __eq__(self, other):
        if not isinstance(other, Dispatch):
            return NotImplemented
        return self._identity == other._identity

    def __hash__(self):
        return hash(self._identity)

    def __enter__(self):
        return self

    def __exit__(self, kind, error, traceback):
        try:
            self.Close()
        except ComError as failure:
            if error is None:
                raise
            error.add_note(f"Close() failed as well: {failure}")
        return False


_zavrix.set_hooks(Dispatch, _errors.error, _errors.method_failure)
