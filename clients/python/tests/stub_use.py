"""Type-checked against the package's stub (not run): it passes mypy only when the stub gives the
methods, enumerations and errors their types; each ignore below must be needed."""

import array

import zavrix
from zavrix import ModeOfOperation, TextFormat


def use() -> None:
    with zavrix.Dispatch("Zavrix") as z:
        z.Initialize(ModeOfOperation.ZVX_MODE_RDWR, 16384)
        count, values = z.GetLong(array.array("i", [0]), 1, 0)
        written: int = z.PutText("x", -1, 0, TextFormat.ZVX_TEXT_STRING)
        name: str = z.GetName()
        size: str = z.GetSize()  # type: ignore[assignment]
        position: int = z.GetPosition64()
        moved: int = z.Skip64(2**40)
        z.OpenMemory(b"bytes")
        z.Open()  # type: ignore[call-arg]
        z.NoSuchMethod(1)   # any other name is a callable of unknown shape
    try:
        zavrix.Dispatch("Zavrix")
    except zavrix.ComError as error:
        code: int = error.hresult
        print(count, values, written, name, size, position, moved, code, error.argument)
