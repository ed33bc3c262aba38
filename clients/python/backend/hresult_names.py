"""Writes the package's table of result names, zavrix/_hresults.py, from the platform's headers:
every HRESULT that HResult.h and ComErrors.h define, and every Windows error number of Errors.h
(the package names those as the HRESULTs that carry them). Each header is taken from winapi/ in
the first include folder that has it; the build's dependency file lists the headers read.

    python3 hresult_names.py OUTPUT DEPFILE INCLUDE_FOLDER...
"""

import os
import re
import sys

HEADERS = ("HResult.h", "ComErrors.h", "Errors.h")

_HRESULT = re.compile(
    r"^constexpr HRESULT (\w+) = (?:static_cast<HRESULT>\()?(0x[0-9A-Fa-f]+|\d+)u?\)?;", re.M)
_WIN32_ERROR = re.compile(r"^constexpr DWORD (ERROR_\w+) = (\d+);", re.M)


def headers(folders):
    """The paths of the headers in these include folders."""
    paths = []
    for name in HEADERS:
        found = [os.path.join(folder, "winapi", name) for folder in folders
                 if os.path.isfile(os.path.join(folder, "winapi", name))]
        if not found:
            raise FileNotFoundError(f"no winapi/{name} in the include folders {list(folders)}: "
                                    "give the folders of the platform's headers")
        paths.append(found[0])
    return paths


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


def _escaped(path):
    return path.replace(" ", "\\ ")


def main(output, depfile, *folders):
    read = headers(folders)
    with open(output, "w", encoding="utf-8") as file:
        file.write(table(read))
    with open(depfile, "w", encoding="utf-8") as file:
        file.write(f"{_escaped(output)}: {' '.join(_escaped(path) for path in read)}\n")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit("usage: hresult_names.py OUTPUT DEPFILE INCLUDE_FOLDER...")
    main(*sys.argv[1:])
