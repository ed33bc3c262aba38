"""The constants of the component's type library, flat (zavrix.constants.X), read on first use."""

from ._library import library_of, module_library


class Constants:
    """Attributes are the constants of the type library that describes class `name`: read from
    the component's type library file when it is at hand, else through a new object."""

    def __init__(self, name):
        self._name = name
        self._values = None

    def _load(self):
        if self._values is None:
            library = module_library()
            if library is None:
                from ._dispatch import Dispatch
                library, _ = library_of(Dispatch(self._name)._interface)
            self._values = library.constants() if library is not None else {}
        return self._values

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        try:
            return self._load()[name]
        except KeyError:
            raise AttributeError(f"no constant {name!r}") from None

    def __dir__(self):
        return sorted(self._load())
