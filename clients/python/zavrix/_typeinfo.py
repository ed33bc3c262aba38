"""What a type library says, read once per library: methods with their parameters, help strings
and signatures, and the enumerations."""

import inspect
import typing

PARAMFLAG_FOUT = 0x2
PARAMFLAG_FRETVAL = 0x8
PARAMFLAG_FOPT = 0x10
PARAMFLAG_FHASDEFAULT = 0x20

# The Python type of each automation type a parameter can have.
_PYTHON_TYPES = {"long": int, "short": int, "char": int, "int": int, "hyper": int,
                 "unsigned char": int, "unsigned short": int, "unsigned long": int,
                 "unsigned int": int, "unsigned hyper": int, "float": float, "double": float,
                 "VARIANT_BOOL": bool, "BSTR": str, "VARIANT": typing.Any}

# Parameters that take the name of a file or folder, which must not hold a NUL.
_NAME_ENDINGS = ("FileName", "FolderName")
_NAME_PARAMETERS = ("Path",)


class ParameterInfo:
    __slots__ = ("name", "flags", "type_name", "default")

    def __init__(self, name, flags, type_name, default):
        self.name, self.flags, self.type_name, self.default = name, flags, type_name, default

    @property
    def in_out(self):
        return bool(self.flags & PARAMFLAG_FOUT) and not self.flags & PARAMFLAG_FRETVAL

    @property
    def optional(self):
        return bool(self.flags & (PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT))

    @property
    def has_default(self):
        return bool(self.flags & PARAMFLAG_FHASDEFAULT)

    @property
    def takes_name(self):
        return self.name.endswith(_NAME_ENDINGS) or self.name in _NAME_PARAMETERS

    def direction(self):
        return "in/out" if self.in_out else "out" if self.flags & PARAMFLAG_FOUT else "in"


class MethodInfo:
    """A method's shape: its parameters (the retval apart), help string and signature."""

    def __init__(self, described, enums):
        self.name = described["name"]
        self.member = described["member"]
        self.help = described["doc"]
        everything = [ParameterInfo(*parameter) for parameter in described["parameters"]]
        self.retval = next((p for p in everything if p.flags & PARAMFLAG_FRETVAL), None)
        self.parameters = [p for p in everything if not p.flags & PARAMFLAG_FRETVAL]
        self.parameter_names = tuple(p.name for p in self.parameters)
        self.in_out = tuple(i for i, p in enumerate(self.parameters) if p.in_out)
        self.file_names = tuple(i for i, p in enumerate(self.parameters) if p.takes_name)
        self.required_count = sum(1 for p in self.parameters if not p.optional)
        self._enums = enums
        self.signature = self._signature()
        self.doc = self._doc()

    def python_type(self, type_name):
        return self._enums.get(type_name) or _PYTHON_TYPES.get(type_name, typing.Any)

    def results(self):
        """(name, Python type) of what a call returns, in order."""
        found = [(self.retval.name, self.python_type(self.retval.type_name))] if self.retval else []
        return found + [(p.name, typing.Any) for p in self.parameters if p.in_out]

    def return_annotation(self):
        results = [kind for _, kind in self.results()]
        if not results:
            return None
        return results[0] if len(results) == 1 else tuple[tuple(results)]

    def _signature(self):
        parameters, optional_seen = [], False
        for parameter in self.parameters:
            optional_seen = optional_seen or parameter.optional
            default = inspect.Parameter.empty
            if optional_seen:
                default = parameter.default if parameter.has_default else None
            kind = self.python_type(parameter.type_name)
            parameters.append(inspect.Parameter(
                parameter.name, inspect.Parameter.POSITIONAL_OR_KEYWORD, default=default,
                annotation=kind if not optional_seen or kind is typing.Any
                else typing.Optional[kind]))
        return inspect.Signature(parameters, return_annotation=self.return_annotation())

    def _doc(self):
        lines = [f"{self.name}{self.signature}", "", self.help or "(no help string)", ""]
        for parameter in self.parameters:
            notes = [parameter.type_name, parameter.direction()]
            if parameter.optional:
                notes.append("optional")
            if parameter.has_default:
                notes.append(f"default {parameter.default!r}")
            lines.append(f"    {parameter.name}: {', '.join(notes)}")
        results = [name for name, _ in self.results()]
        if results:
            lines.append("Returns " + (results[0] if len(results) == 1
                                        else "(" + ", ".join(results) + ")"))
        return "\n".join(lines)

    def parameter_at(self, argument):
        """The name of the parameter that a positional index or keyword stands for."""
        if isinstance(argument, str):
            return argument
        if 0 <= argument < len(self.parameters):
            return self.parameters[argument].name
        return None

    def missing(self, positional, keywords):
        """(index, name) of the first parameter that is not optional and was not given."""
        given = {name.lower() for name in keywords}
        for index, parameter in enumerate(self.parameters):
            if index >= positional and parameter.name.lower() not in given and \
                    not parameter.optional:
                return index, parameter.name
        return None


class InterfaceInfo:
    """The methods of an interface, by name and by member id; `base` is the GUID of the
    interface it derives from, whose methods it has too once `inherit` has been given them."""

    def __init__(self, described, enums):
        self.name = described["name"]
        self.help = described["doc"]
        self.base = described.get("base")
        self._set_methods([MethodInfo(function, enums) for function in described["functions"]])

    def _set_methods(self, methods):
        self.methods = methods
        self.by_member = {method.member: method for method in self.methods}
        self.names = sorted({method.name for method in self.methods})

    def inherit(self, base):
        """Takes the methods of the base interface's InterfaceInfo, ahead of its own."""
        own = set(self.by_member)
        self._set_methods([m for m in base.methods if m.member not in own] + self.methods)
        self.base = None


class Library:
    """A type library: its interfaces by GUID, its classes and its enumerations by name."""

    def __init__(self, described, enum_factory, imported=()):
        """`imported`: the libraries it imports, whose enumerations and interfaces its own
        interfaces may use and derive from."""
        self.name = described["name"]
        self.help = described["doc"]
        types = described["types"]
        self.enums = {t["name"]: enum_factory(t) for t in types if t["kind"] == "enum"}
        known = {name: kind for library in imported for name, kind in library.enums.items()}
        known.update(self.enums)
        self.interfaces = {t["guid"]: InterfaceInfo(t, known) for t in types
                           if t["kind"] in ("dispatch", "interface") and t["functions"]}
        for interface in self.interfaces.values():
            for library in (*imported, self):
                if interface.base in library.interfaces:
                    interface.inherit(library.interfaces[interface.base])
        self.classes = {t["name"]: t["interfaces"] for t in types if t["kind"] == "coclass"}

    def constants(self):
        """Every constant of the enumerations, by name."""
        return {name: int(member) for enum in self.enums.values()
                for name, member in enum.__members__.items()}

    def class_of(self, interface_name):
        """The name of the class whose interfaces include `interface_name`, or None."""
        return next((name for name, interfaces in self.classes.items()
                     if interface_name in interfaces), None)
