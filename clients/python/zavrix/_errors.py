"""ComError: a failed HRESULT with what the callee said about it, and what to do about it."""

import difflib

from . import _zavrix
from ._hresults import HRESULTS, WIN32_ERRORS

def _names():
    """Every result the platform names, by its unsigned value; a Windows error number by the
    HRESULT that carries it, unless an HRESULT of its own has that value."""
    names = dict(HRESULTS)
    for name, number in WIN32_ERRORS.items():
        names.setdefault(_zavrix.hresult_from_win32(number) & 0xFFFFFFFF, name)
    return names


_NAMES = _names()


def _signed(unsigned):
    return unsigned - (1 << 32) if unsigned & 0x80000000 else unsigned


_CODES = {name: _signed(unsigned) for unsigned, name in _NAMES.items()}
DISP_E_PARAMNOTFOUND = _CODES["DISP_E_PARAMNOTFOUND"]
DISP_E_TYPEMISMATCH = _CODES["DISP_E_TYPEMISMATCH"]
DISP_E_UNKNOWNNAME = _CODES["DISP_E_UNKNOWNNAME"]
DISP_E_EXCEPTION = _CODES["DISP_E_EXCEPTION"]
DISP_E_BADPARAMCOUNT = _CODES["DISP_E_BADPARAMCOUNT"]
DISP_E_PARAMNOTOPTIONAL = _CODES["DISP_E_PARAMNOTOPTIONAL"]
REGDB_E_CLASSNOTREG = _CODES["REGDB_E_CLASSNOTREG"]
CO_E_CLASSSTRING = _CODES["CO_E_CLASSSTRING"]
ERROR_INVALID_NAME = _CODES["ERROR_INVALID_NAME"]


class ComError(Exception):
    """A call that failed.

    args, as Python COM clients give them: (hresult, text, details, argument index), where
    details is (wCode, source, description, help file, help context, scode) for a method's own
    failure (DISP_E_EXCEPTION) and None otherwise, and the argument index is the positional
    index of the argument at fault, or None.

    hresult: the failure (signed 32-bit, as the C functions return it); for a method's own
    failure that is DISP_E_EXCEPTION and `scode` is the method's HRESULT.
    source, description: the error object's texts, or None.
    argument: for an argument at fault, its position among the positional arguments, or the
    name of a keyword argument; else None.
    """

    def __init__(self, hresult, source=None, description=None, scode=None, argument=None,
                 details=None, advice=None):
        self.hresult = hresult
        self.scode = scode
        self.source = source
        self.description = description
        self.argument = argument
        self.advice = advice
        self.text = self._text()
        index = argument if isinstance(argument, int) else None
        super().__init__(hresult, self.text, details, index)

    def _text(self):
        parts = [hresult_text(self.hresult)]
        if self.scode is not None:
            parts.append(hresult_text(self.scode))
        if self.source:
            parts.append(self.source)
        if self.description:
            parts.append(self.description.rstrip())
        if self.advice:
            parts.append(self.advice)
        elif self.argument is not None:
            parts.append(f"argument {self.argument!r}")
        return ": ".join(parts)

    def __str__(self):
        return self.text


def hresult_text(hresult):
    unsigned = hresult & 0xFFFFFFFF
    name = _NAMES.get(unsigned)
    return f"0x{unsigned:08X}" + (f" ({name})" if name else "")


def error(hresult):
    """The ComError of a failed HRESULT, for the extension to raise."""
    return ComError(hresult)


def suggestions(name, names):
    """' (did you mean X?)' for the closest of `names`, or ''."""
    close = difflib.get_close_matches(name, names, n=3, cutoff=0.6)
    return f"; did you mean {' or '.join(close)}?" if close else ""


def method_failure(method, hresult, details, argument, positional, kwnames):
    """The ComError of a failed call of `method` (a zavrix Method), for the extension to raise."""
    info = getattr(method, "_info", None)
    name = method.__name__
    source = description = scode = None
    if details is not None:
        _code, source, description, _help_file, _context, scode = details
    advice = _advice(info, name, hresult, argument, positional, kwnames or ())
    wider = getattr(method, "_wider", None)
    if hresult == DISP_E_TYPEMISMATCH and advice is not None:
        advice += _range(info, argument, wider)
    return ComError(hresult, source=source, description=description, scode=scode,
                    argument=argument, details=details, advice=advice)


# The signed integer types of parameters, by the bits of their values.
_INTEGER_BITS = {"char": 8, "short": 16, "long": 32, "int": 32, "hyper": 64}


def _range(info, argument, wider):
    """For an integer parameter, the range it takes and the method that takes more, if any."""
    parameter = info.parameter_at(argument) if info else None
    found = next((p for p in info.parameters if p.name == parameter), None) if info else None
    bits = _INTEGER_BITS.get(found.type_name) if found else None
    if bits is None:
        return ""
    text = (f", or a number beyond its range: a {bits}-bit integer takes {-2 ** (bits - 1)} to "
            f"{2 ** (bits - 1) - 1}")
    return text + (f"; {wider}() takes 64-bit values" if wider else "")


def _advice(info, name, hresult, argument, positional, kwnames):
    """What the failure means for this call, naming the method and the parameter."""
    if hresult == DISP_E_UNKNOWNNAME and isinstance(argument, str):
        names = info.parameter_names if info else ()
        return (f"{name}() has no parameter {argument!r}"
                + (f" (its parameters: {', '.join(names)})" if names else "")
                + suggestions(argument, names))
    if hresult == DISP_E_BADPARAMCOUNT:
        given = positional + len(kwnames)
        if info is None:
            return f"{name}() does not take {given} arguments"
        most = len(info.parameter_names)
        takes = (f"{most}" if info.required_count == most
                 else f"{info.required_count} to {most}")
        return f"{name}() takes {takes} arguments, {given} given"
    if hresult == DISP_E_PARAMNOTOPTIONAL:
        missing = info.missing(positional, kwnames) if info else None
        if missing is not None:
            index, parameter = missing
            return f"{name}(): parameter {index} ({parameter}) is not optional: pass a value"
        return f"{name}(): a parameter that is not optional was left out"
    if argument is None:
        return None
    parameter = info.parameter_at(argument) if info else None
    where = f"{name}(): argument {argument!r}" + (f" ({parameter})" if parameter else "")
    if hresult == DISP_E_TYPEMISMATCH:
        return f"{where} has a type that the parameter does not take"
    if hresult == DISP_E_PARAMNOTFOUND:
        return f"{where} was not found"
    if hresult == ERROR_INVALID_NAME:
        return f"{where}: the name holds a NUL character, where the system would cut it"
    return where
