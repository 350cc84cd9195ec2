# SPDX-License-Identifier: Apache-2.0
"""Build backend of the `ostrel` package (PEP 517), standard library only.

`pip install .` in python/ calls build_wheel: it configures the repository
with CMake (only the library, the image layer when its codec libraries are
present, and the module), builds the module, and packs the assembled
package folder into a wheel. Nothing is downloaded, so it works offline with
the distribution's packages, even in pip's isolated build environment.

Environment:
  OSTREL_IMAGE_LAYER=ON|OFF   force the image layer (remove_boxes_file) on or
                              off; by default it is tried and left out when
                              its libraries are missing.
  OSTREL_WHEEL_BUILD_DIR=DIR  keep the CMake build in DIR (faster rebuilds);
                              by default a temporary folder is used.
  CMAKE_BUILD_PARALLEL_LEVEL  compile jobs (default: the number of cores).
"""

import base64
import csv
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

PACKAGE_ROOT = pathlib.Path(__file__).resolve().parent.parent  # python/
SOURCE_ROOT = PACKAGE_ROOT.parent  # the repository
MODULE_TARGET = "_ostrel"


def _project():
    text = (PACKAGE_ROOT / "pyproject.toml").read_text(encoding="utf-8")
    try:
        import tomllib
    except ImportError:  # before Python 3.11: the few keys we need
        fields = dict(re.findall(r'^(name|version|description|requires-python) = "(.*)"$', text,
                                 re.MULTILINE))
        return {**fields, "dependencies": ["numpy"]}
    return tomllib.loads(text)["project"]


def _metadata(project):
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {project['version']}",
        f"Summary: {project.get('description', '')}",
    ]
    if "requires-python" in project:
        lines.append(f"Requires-Python: {project['requires-python']}")
    lines += [f"Classifier: {c}" for c in project.get("classifiers", [])]
    lines += [f"Requires-Dist: {d}" for d in project.get("dependencies", [])]
    for extra, requirements in project.get("optional-dependencies", {}).items():
        lines.append(f"Provides-Extra: {extra}")
        lines += [f'Requires-Dist: {r}; extra == "{extra}"' for r in requirements]
    return "\n".join(lines) + "\n"


def _wheel_tag():
    interpreter = {"cpython": "cp", "pypy": "pp"}.get(sys.implementation.name, "py")
    interpreter += f"{sys.version_info[0]}{sys.version_info[1]}"
    abi = interpreter + ("d" if sysconfig.get_config_var("Py_DEBUG") else "")
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{interpreter}-{abi}-{platform}"


def _run(command):
    print("+", " ".join(str(part) for part in command), file=sys.stderr, flush=True)
    return subprocess.run(command, check=False).returncode == 0


def _configure(build_dir, image_layer):
    return _run([
        "cmake", "-S", SOURCE_ROOT, "-B", build_dir,
        "-DCMAKE_BUILD_TYPE=Release",
        "-DOSTREL_BUILD_TESTS=OFF", "-DOSTREL_BUILD_BENCH=OFF", "-DOSTREL_BUILD_DEMO=OFF",
        "-DOSTREL_BUILD_PYTHON=ON", f"-DOSTREL_BUILD_TOOLS={image_layer}",
        f"-DPython3_EXECUTABLE={sys.executable}",
    ])


def _build_package(build_dir):
    """Builds the module and returns the folder holding the whole package."""
    choice = os.environ.get("OSTREL_IMAGE_LAYER", "").upper()
    if choice in ("ON", "OFF"):
        configured = _configure(build_dir, choice)
    else:
        configured = _configure(build_dir, "ON")
        if not configured:
            print("ostrel: the image layer cannot be built here (its codec libraries are "
                  "missing); building without remove_boxes_file", file=sys.stderr)
            (build_dir / "CMakeCache.txt").unlink(missing_ok=True)
            shutil.rmtree(build_dir / "CMakeFiles", ignore_errors=True)
            configured = _configure(build_dir, "OFF")
    if not configured:
        raise RuntimeError("configuring the CMake build failed (see the output above); "
                           "it needs cmake, a C++20 compiler, python3-dev and pybind11-dev")
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
    if not _run(["cmake", "--build", build_dir, "--target", MODULE_TARGET, "-j", jobs]):
        raise RuntimeError("building the module failed (see the output above)")
    package = build_dir / "python" / "ostrel"
    if not list(package.glob(MODULE_TARGET + ".*")):
        raise RuntimeError(f"the build made no module in {package}; is pybind11-dev installed?")
    return package


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return [name, f"sha256={digest}", str(len(data))]


def _write_wheel(path, package, project, tag):
    dist_info = f"{project['name']}-{project['version']}.dist-info"
    files = {f"ostrel/{f.name}": f.read_bytes() for f in sorted(package.iterdir()) if f.is_file()}
    files[f"{dist_info}/METADATA"] = _metadata(project).encode()
    files[f"{dist_info}/WHEEL"] = (
        "Wheel-Version: 1.0\nGenerator: ostrel cmake_wheel\nRoot-Is-Purelib: false\n"
        f"Tag: {tag}\n").encode()
    record = io.StringIO()
    writer = csv.writer(record, lineterminator="\n")
    for name, data in files.items():
        writer.writerow(_record_line(name, data))
    writer.writerow([f"{dist_info}/RECORD", "", ""])
    files[f"{dist_info}/RECORD"] = record.getvalue().encode()
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files.items():
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if name.endswith(".so") or ".so." in name else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)


# PEP 517 hooks.

def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    project = _project()
    dist_info = pathlib.Path(metadata_directory) / f"{project['name']}-{project['version']}.dist-info"
    dist_info.mkdir(parents=True, exist_ok=True)
    (dist_info / "METADATA").write_text(_metadata(project), encoding="utf-8")
    return dist_info.name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    tag = _wheel_tag()
    name = f"{project['name']}-{project['version']}-{tag}.whl"
    kept = os.environ.get("OSTREL_WHEEL_BUILD_DIR")
    if kept:
        build_dir = pathlib.Path(kept).resolve()
        build_dir.mkdir(parents=True, exist_ok=True)
        _write_wheel(pathlib.Path(wheel_directory) / name, _build_package(build_dir), project, tag)
    else:
        with tempfile.TemporaryDirectory(prefix="ostrel-wheel-") as temporary:
            package = _build_package(pathlib.Path(temporary))
            _write_wheel(pathlib.Path(wheel_directory) / name, package, project, tag)
    return name


def build_sdist(sdist_directory, config_settings=None):
    raise RuntimeError("the ostrel package is built from a checkout of the whole repository "
                       "(the C++ sources lie outside python/); run `pip install .` there")
