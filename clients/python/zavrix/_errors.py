"""ComError: a failed HRESULT with what the callee said about it."""

_NAMES = {
    0x80004001: "E_NOTIMPL",
    0x80004002: "E_NOINTERFACE",
    0x80004003: "E_POINTER",
    0x80004005: "E_FAIL",
    0x8000FFFF: "E_UNEXPECTED",
    0x8007000E: "E_OUTOFMEMORY",
    0x80070057: "E_INVALIDARG",
    0x80020003: "DISP_E_MEMBERNOTFOUND",
    0x80020004: "DISP_E_PARAMNOTFOUND",
    0x80020005: "DISP_E_TYPEMISMATCH",
    0x80020006: "DISP_E_UNKNOWNNAME",
    0x80020007: "DISP_E_NONAMEDARGS",
    0x80020008: "DISP_E_BADVARTYPE",
    0x80020009: "DISP_E_EXCEPTION",
    0x8002000A: "DISP_E_OVERFLOW",
    0x8002000E: "DISP_E_BADPARAMCOUNT",
    0x8002000F: "DISP_E_PARAMNOTOPTIONAL",
    0x80040154: "REGDB_E_CLASSNOTREG",
    0x800401F0: "CO_E_NOTINITIALIZED",
    0x800401F3: "CO_E_CLASSSTRING",
}

DISP_E_EXCEPTION = -0x7FFDFFF7
DISP_E_PARAMNOTFOUND = -0x7FFDFFFC
DISP_E_TYPEMISMATCH = -0x7FFDFFFB
DISP_E_UNKNOWNNAME = -0x7FFDFFFA


class ComError(Exception):
    """A call that failed.

    hresult: the failure (signed 32-bit, as the C functions return it); for a method's own
    failure that is DISP_E_EXCEPTION and `scode` is the method's HRESULT.
    source, description: the error object's texts, or None.
    argument: for DISP_E_TYPEMISMATCH and DISP_E_PARAMNOTFOUND, the argument at fault: its
    position among the positional arguments, or the name of a keyword argument; else None.
    """

    def __init__(self, hresult, source=None, description=None, scode=None, argument=None):
        self.hresult = hresult
        self.scode = scode
        self.source = source
        self.description = description
        self.argument = argument
        super().__init__(self._text())

    def _text(self):
        parts = [hresult_text(self.hresult)]
        if self.scode is not None:
            parts.append(hresult_text(self.scode))
        if self.source:
            parts.append(self.source)
        if self.description:
            parts.append(self.description.rstrip())
        if self.argument is not None:
            parts.append(f"argument {self.argument!r}")
        return ": ".join(parts)


def hresult_text(hresult):
    unsigned = hresult & 0xFFFFFFFF
    name = _NAMES.get(unsigned)
    return f"0x{unsigned:08X}" + (f" ({name})" if name else "")


def check(hresult):
    """Raises ComError for a failure HRESULT."""
    if hresult < 0:
        raise ComError(hresult)
    return hresult
