"""Writes the typing stub of the package from the component's type libraries, each of which
may use those before it.

    python3 -m zavrix._stub TYPE_LIBRARY... OUTPUT.pyi
"""

import enum
import sys
import typing

from ._library import load_all

_HEAD = '''# Generated from the type library {library} by zavrix._stub: do not edit.
import enum
from typing import Any, Callable, Optional

__version__: str

class ComError(Exception):
    hresult: int
    scode: Optional[int]
    source: Optional[str]
    description: Optional[str]
    argument: int | str | None
    text: str

class Constants:
    def __init__(self, name: str) -> None: ...
    def __getattr__(self, name: str) -> int: ...

constants: Constants

def register(path: str) -> None: ...
def unregister(path: str) -> None: ...
def module_path() -> Optional[str]: ...
def type_library_path() -> Optional[str]: ...
'''

_DISPATCH = '''
class Dispatch:
    def __init__(self, name: str) -> None: ...
    def __enter__(self) -> "Dispatch": ...
    def __exit__(self, *exception: object) -> bool: ...
    def __getattr__(self, name: str) -> Callable[..., Any]: ...
'''


def _annotation(kind):
    if kind is None:
        return "None"
    if kind is typing.Any:
        return "Any"
    if isinstance(kind, type):
        return kind.__name__
    origin = typing.get_origin(kind)
    arguments = ", ".join(_annotation(argument) for argument in typing.get_args(kind))
    if origin is typing.Union:
        return f"Optional[{_annotation(typing.get_args(kind)[0])}]"
    return f"{origin.__name__}[{arguments}]"


def _enumeration(kind):
    base = "enum.IntFlag" if issubclass(kind, enum.IntFlag) else "enum.IntEnum"
    lines = [f"class {kind.__name__}({base}):"]
    lines += [f"    {name}: int" for name in kind.__members__] or ["    ..."]
    return "\n".join(lines)


def _method(info):
    parameters = ["self"]
    for parameter in info.signature.parameters.values():
        text = f"{parameter.name}: {_annotation(parameter.annotation)}"
        if parameter.default is not parameter.empty:
            text += " = ..."
        parameters.append(text)
    result = _annotation(info.signature.return_annotation)
    help_string = (info.help or "").replace('"""', "'''")
    return (f"    def {info.name}({', '.join(parameters)}) -> {result}:\n"
            f"        \"\"\"{help_string}\"\"\"")


def stub(libraries):
    """The text of the stub for `libraries`: every method once, by its name."""
    parts = [_HEAD.format(library=", ".join(library.name for library in libraries))]
    parts += [_enumeration(kind) + "\n" for library in libraries
              for kind in library.enums.values()]
    parts.append(_DISPATCH)
    methods = {}
    for library in libraries:
        for interface in library.interfaces.values():
            methods.update((info.name, info) for info in interface.methods)
    parts += [_method(info) for info in methods.values()]
    return "\n".join(parts) + "\n"


def main(arguments):
    if len(arguments) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    *sources, output = arguments
    text = stub(load_all(sources))
    with open(output, "w", encoding="utf-8") as file:
        file.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
