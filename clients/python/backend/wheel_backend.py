"""Builds the wheel of the package `zavrix` with the standard library alone: its Python files,
the extension module compiled by the C++ compiler for the interpreter that runs this backend,
the typing stub generated from the component's type library, and the metadata.

The extension is built against an installed tresk (`cmake --install build --prefix PREFIX`):
the prefix is TRESK_PREFIX or the config setting `prefix` (`pip install --config-settings
prefix=PREFIX ./clients/python`), else the first of this Python's prefix, /usr/local and /usr
that holds the platform headers. The compiler is CXX, else c++.
"""

import base64
import hashlib
import os
import re
import shlex
import subprocess
import sys
import sysconfig
import tempfile
import tomllib
import zipfile

import hresult_names

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_PACKAGE = "zavrix"


def _project():
    with open(os.path.join(_ROOT, "pyproject.toml"), "rb") as file:
        project = tomllib.load(file)["project"]
    with open(os.path.join(_ROOT, _PACKAGE, "__init__.py"), encoding="utf-8") as file:
        project["version"] = re.search(r'^__version__ = "([^"]+)"', file.read(), re.M).group(1)
    return project


def _prefix(config_settings):
    given = (config_settings or {}).get("prefix") or os.environ.get("TRESK_PREFIX")
    candidates = [given] if given else list(dict.fromkeys([sys.prefix, "/usr/local", "/usr"]))
    for prefix in candidates:
        if os.path.isfile(os.path.join(prefix, "include", "winapi", "ComRuntime.h")):
            return os.path.abspath(prefix)
    raise RuntimeError(f"no installed tresk in {candidates}: run `cmake --install build "
                       "--prefix PREFIX` first and set TRESK_PREFIX=PREFIX")


def _library_folder(prefix):
    multiarch = sysconfig.get_config_var("MULTIARCH")
    for lib in ["lib", "lib64"] + ([os.path.join("lib", multiarch)] if multiarch else []):
        folder = os.path.join(prefix, lib)
        if os.path.isfile(os.path.join(folder, "libtreskcom.so")):
            return folder
    raise RuntimeError(f"libtreskcom.so is not installed under {prefix}")


def _compile(prefix, libraries, output):
    compiler = shlex.split(os.environ.get("CXX", "c++"))
    folder = os.path.join(_ROOT, "extension")
    sources = [os.path.join(folder, name) for name in sorted(os.listdir(folder))
               if name.endswith(".cpp")]
    command = compiler + [
        "-std=c++20", "-O2", "-g", "-fPIC", "-shared", "-fvisibility=hidden", "-Wall", "-Wextra",
        "-I" + sysconfig.get_paths()["include"], "-I" + os.path.join(prefix, "include"),
        *sources, "-o", output, "-L" + libraries, "-ltreskcom", "-ltreskoleaut",
        "-Wl,-rpath," + libraries]
    subprocess.run(command, check=True)


def _generated(stage, prefix, libraries):
    """The files the build makes: the extension, the module's folder, the names of the results,
    the stub."""
    package = os.path.join(stage, _PACKAGE)
    os.makedirs(package)
    extension = _PACKAGE + "/_zavrix" + sysconfig.get_config_var("EXT_SUFFIX")
    _compile(prefix, libraries, os.path.join(stage, extension))
    location = f"MODULE_FOLDER = {libraries!r}\n".encode()
    with open(os.path.join(package, "_location.py"), "wb") as file:
        file.write(location)
    headers = hresult_names.headers([os.path.join(prefix, "include")])
    with open(os.path.join(package, "_hresults.py"), "w", encoding="utf-8") as file:
        file.write(hresult_names.table(headers))
    for name, data in _sources():
        with open(os.path.join(stage, name), "wb") as file:
            file.write(data)
    stub = os.path.join(package, "__init__.pyi")
    subprocess.run([sys.executable, "-m", "zavrix._stub", os.path.join(libraries, "zavrix.tlb"),
                    os.path.join(libraries, "zavrix2.tlb"), stub], check=True, cwd=stage,
                   env=dict(os.environ, PYTHONPATH=stage, PYTHONDONTWRITEBYTECODE="1"))
    for name in (extension, f"{_PACKAGE}/_location.py", f"{_PACKAGE}/_hresults.py",
                 f"{_PACKAGE}/__init__.pyi"):
        with open(os.path.join(stage, name), "rb") as file:
            yield name, file.read()


def _metadata(project):
    return (f"Metadata-Version: 2.1\nName: {project['name']}\nVersion: {project['version']}\n"
            f"Summary: {project['description']}\n"
            f"Requires-Python: {project['requires-python']}\n").encode()


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}\n"


def _sources():
    folder = os.path.join(_ROOT, _PACKAGE)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".py") or name == "py.typed":
            with open(os.path.join(folder, name), "rb") as file:
                yield f"{_PACKAGE}/{name}", file.read()


def _tag():
    """The wheel tag of this interpreter: cpXY-cpXY-platform."""
    version = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{version}-{version}-{platform}"


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    prefix = _prefix(config_settings)
    libraries = _library_folder(prefix)
    stem = f"{project['name']}-{project['version']}"
    info = f"{stem}.dist-info"
    with tempfile.TemporaryDirectory() as stage:
        files = list(_sources()) + list(_generated(stage, prefix, libraries))
    files += [
        (f"{info}/METADATA", _metadata(project)),
        (f"{info}/WHEEL", f"Wheel-Version: 1.0\nGenerator: wheel_backend\n"
                          f"Root-Is-Purelib: false\nTag: {_tag()}\n".encode()),
    ]
    record = "".join(_record_line(name, data) for name, data in files) + f"{info}/RECORD,,\n"
    wheel_name = f"{stem}-{_tag()}.whl"
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            wheel.writestr(name, data)
        wheel.writestr(f"{info}/RECORD", record)
    return wheel_name
