"""Writes the package's table of result names, zavrix/_hresults.py, from the platform's headers:
every HRESULT that HResult.h and ComErrors.h define, and every Windows error number of Errors.h
(the package names those as the HRESULTs that carry them).

    python3 hresult_names.py OUTPUT HEADER...
"""

import re
import sys

_HRESULT = re.compile(
    r"^constexpr HRESULT (\w+) = (?:static_cast<HRESULT>\()?(0x[0-9A-Fa-f]+|\d+)u?\)?;", re.M)
_WIN32_ERROR = re.compile(r"^constexpr DWORD (ERROR_\w+) = (\d+);", re.M)


def table(headers):
    """The text of _hresults.py for the headers at these paths."""
    hresults = {}
    errors = {}
    for path in headers:
        with open(path, encoding="utf-8") as file:
            text = file.read()
        for name, value in _HRESULT.findall(text):
            hresults.setdefault(int(value, 0), name)
        for name, value in _WIN32_ERROR.findall(text):
            errors[name] = int(value)
    lines = ['"""Generated from the platform\'s headers by backend/hresult_names.py."""', "",
             "HRESULTS = {"]
    lines += [f"    0x{value:08X}: {name!r}," for value, name in sorted(hresults.items())]
    lines += ["}", "", "WIN32_ERRORS = {"]
    lines += [f"    {name!r}: {value}," for name, value in sorted(errors.items(), key=lambda e: e[1])]
    lines += ["}", ""]
    return "\n".join(lines)


def main(output, *headers):
    if not headers:
        sys.exit("usage: hresult_names.py OUTPUT HEADER...")
    with open(output, "w", encoding="utf-8") as file:
        file.write(table(headers))


if __name__ == "__main__":
    main(*sys.argv[1:])
