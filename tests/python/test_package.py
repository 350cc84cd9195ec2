# SPDX-License-Identifier: Apache-2.0
"""The type stub describes what the package offers."""

import ast
import dataclasses
import pathlib

import ostrel

STUB = pathlib.Path(ostrel.__file__).with_name("__init__.pyi")


def stub_definitions():
    tree = ast.parse(STUB.read_text(encoding="utf-8"))
    functions = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
    classes = {node.name: [item.target.id for item in node.body if isinstance(item, ast.AnnAssign)]
               for node in tree.body if isinstance(node, ast.ClassDef)}
    return functions, classes


def test_stub_names_the_public_functions_and_fields():
    functions, classes = stub_definitions()
    assert functions | set(classes) == set(ostrel.__all__)
    for name, fields in classes.items():
        if dataclasses.is_dataclass(getattr(ostrel, name)):
            assert fields == [f.name for f in dataclasses.fields(getattr(ostrel, name))], name
        else:
            assert issubclass(getattr(ostrel, name), OSError), name
    assert (STUB.parent / "py.typed").exists()


def test_public_functions_have_docstrings_that_state_the_ink_rule():
    for name in ostrel.__all__:
        assert getattr(ostrel, name).__doc__, name
    assert "below 128" in ostrel.remove_boxes.__doc__ and "True is ink" in ostrel.remove_boxes.__doc__


def test_build_parts_name_the_optional_libraries():
    if not ostrel._ostrel.HAS_IMAGE_LAYER:
        assert ostrel.BUILD_PARTS == {}
        return
    assert set(ostrel.BUILD_PARTS) == {"qpdf", "poppler", "jbig2dec", "libemf2svg"}
    assert all(isinstance(held, bool) for held in ostrel.BUILD_PARTS.values())
