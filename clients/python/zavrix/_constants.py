"""The constants of a class's type library, read on first use."""

from ._dispatch import Dispatch


class Constants:
    """Attributes are the constants of the type library that describes class `name`."""

    def __init__(self, name):
        self._name = name
        self._values = None

    def _load(self):
        if self._values is None:
            info = Dispatch(self._name)._interface.type_info()
            self._values = info.containing_library().constants()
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
