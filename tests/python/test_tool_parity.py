# SPDX-License-Identifier: Apache-2.0
"""The Python results equal the C++ programs' results bit for bit: the
remove_boxes_pbm example (the five exports on a bottom-up packed image), the
ostrel command-line tool when it is built, and remove_boxes_file."""

import subprocess

import numpy as np
import pytest
from PIL import Image

import forms
import ostrel
from conftest import SAMPLES

needs_image_layer = pytest.mark.skipif(not ostrel._ostrel.HAS_IMAGE_LAYER,
                                       reason="built without the image layer")


def pages():
    for seed in (1, 2, 3):
        yield f"form-{seed}", forms.form_page(seed)
    # Widths that end inside a byte and inside the row padding.
    yield "form-odd-width", forms.form_page(4, width=613, height=301)
    for path in SAMPLES:
        yield path.stem, forms.read_pbm(path)


PAGES = dict(pages())


@pytest.mark.parametrize("name", sorted(PAGES))
def test_equals_the_example_program(name, tmp_path, pbm_remover):
    page = PAGES[name]
    forms.write_pbm(tmp_path / "in.pbm", page)
    subprocess.run([pbm_remover, tmp_path / "in.pbm", tmp_path / "out.pbm"], check=True,
                   capture_output=True)
    expected = forms.read_pbm(tmp_path / "out.pbm")

    # The example program runs the C functions: the classic rules.
    assert np.array_equal(ostrel.remove_boxes(page, mode="classic"), expected)
    assert np.array_equal(ostrel.remove_boxes(forms.to_grey(page), mode="classic") < 128, expected)


@pytest.mark.parametrize("name", sorted(PAGES))
def test_equals_the_command_line_tool(name, tmp_path, cli_tool):
    page = PAGES[name]
    forms.write_pbm(tmp_path / "in.pbm", page)
    subprocess.run([cli_tool, "remove", tmp_path / "in.pbm", "-o", tmp_path / "out.pbm"],
                   check=True, capture_output=True)
    assert np.array_equal(ostrel.remove_boxes(page), forms.read_pbm(tmp_path / "out.pbm"))

    # A grey page, which the tool reduces to 1 bit before the removal.
    Image.fromarray(forms.to_grey(page, ink_value=40, paper_value=230), mode="L").save(
        tmp_path / "grey.png")
    subprocess.run([cli_tool, "remove", tmp_path / "grey.png", "-o", tmp_path / "grey.out.png"],
                   check=True, capture_output=True)
    with Image.open(tmp_path / "grey.out.png") as written:
        tool_ink = np.asarray(written.convert("L")) < 128
    assert np.array_equal(ostrel.remove_boxes(forms.to_grey(page, 40, 230)) < 128, tool_ink)


@needs_image_layer
@pytest.mark.parametrize("name", sorted(PAGES))
def test_file_removal_equals_the_array_removal(name, tmp_path):
    page = PAGES[name]
    forms.write_pbm(tmp_path / "in.pbm", page)

    rows = ostrel.remove_boxes_file(tmp_path / "in.pbm", str(tmp_path / "out.pbm"))

    assert np.array_equal(forms.read_pbm(tmp_path / "out.pbm"), ostrel.remove_boxes(page))
    assert rows == ostrel.detect(page)


@needs_image_layer
@pytest.mark.parametrize("suffix", [".png", ".tif", ".bmp", ".pbm"])
def test_grey_file_in_any_writable_format(suffix, tmp_path):
    page = PAGES["form-odd-width"]
    Image.fromarray(forms.to_grey(page), mode="L").save(tmp_path / "in.png")

    rows = ostrel.remove_boxes_file(str(tmp_path / "in.png"), tmp_path / ("out" + suffix))

    with Image.open(tmp_path / ("out" + suffix)) as written:
        # 1 bit per pixel; a BMP opens with its two-entry palette.
        assert written.mode in ("1", "P") and written.size == (page.shape[1], page.shape[0])
        ink = np.asarray(written.convert("L")) < 128
        assert np.array_equal(ink, ostrel.remove_boxes(page))
    assert rows == ostrel.detect(page) and rows


@needs_image_layer
def test_file_errors_name_the_file(tmp_path):
    forms.write_pbm(tmp_path / "in.pbm", PAGES["form-1"])
    with pytest.raises(FileNotFoundError):
        ostrel.remove_boxes_file(tmp_path / "missing.pbm", tmp_path / "out.pbm")
    with pytest.raises(ValueError, match=r"\.xyz"):
        ostrel.remove_boxes_file(tmp_path / "in.pbm", tmp_path / "out.xyz")
    (tmp_path / "broken.png").write_bytes(b"\x89PNG\r\n\x1a\n" + b"\x00" * 40)
    with pytest.raises(OSError, match="broken.png"):
        ostrel.remove_boxes_file(tmp_path / "broken.png", tmp_path / "out.png")
    unwritable = tmp_path / "no-such-dir" / "out.png"
    with pytest.raises(OSError) as raised:
        ostrel.remove_boxes_file(tmp_path / "in.pbm", unwritable)
    assert str(unwritable) in str(raised.value)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["broken.png", "in.pbm"]


@needs_image_layer
def test_file_is_replaced_whole_and_leaves_no_temporary(tmp_path):
    page = PAGES["form-2"]
    forms.write_pbm(tmp_path / "in.pbm", page)
    (tmp_path / "out.pbm").write_bytes(b"old contents")

    ostrel.remove_boxes_file(tmp_path / "in.pbm", tmp_path / "out.pbm")

    assert sorted(p.name for p in tmp_path.iterdir()) == ["in.pbm", "out.pbm"]
    assert np.array_equal(forms.read_pbm(tmp_path / "out.pbm"), ostrel.remove_boxes(page))
    (tmp_path / "broken.png").write_bytes(b"\x89PNG\r\n\x1a\n")
    with pytest.raises(OSError):
        ostrel.remove_boxes_file(tmp_path / "broken.png", tmp_path / "out.pbm")
    assert sorted(p.name for p in tmp_path.iterdir()) == ["broken.png", "in.pbm", "out.pbm"]
    assert np.array_equal(forms.read_pbm(tmp_path / "out.pbm"), ostrel.remove_boxes(page))


@needs_image_layer
@pytest.mark.parametrize("length", [200, 231, 255])
def test_longest_output_names_are_written(tmp_path, length):
    page = PAGES["form-2"]
    forms.write_pbm(tmp_path / "in.pbm", page)
    out = tmp_path / ("n" * (length - 4) + ".pbm")
    ostrel.remove_boxes_file(tmp_path / "in.pbm", out)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["in.pbm", out.name]
    assert np.array_equal(forms.read_pbm(out), ostrel.remove_boxes(page))


@pytest.mark.skipif(ostrel._ostrel.HAS_IMAGE_LAYER, reason="built with the image layer")
def test_file_removal_without_image_layer_says_so(tmp_path):
    with pytest.raises(RuntimeError, match="image layer"):
        ostrel.remove_boxes_file(tmp_path / "in.pbm", tmp_path / "out.pbm")


@needs_image_layer
@pytest.mark.parametrize("binarize, ink_kept", [(None, True), ("otsu", True), ("nearest", False)])
def test_light_ink_on_a_grey_scan_by_each_binarization(binarize, ink_kept, tmp_path, cli_tool):
    # Light ink (150) on grey paper (235): every pixel is nearer to white, so
    # the fixed mid-grey cut finds nothing; the thresholds of scans (Otsu by
    # default) find the page's ink. The tool and Python agree.
    page = PAGES["form-1"]
    Image.fromarray(forms.to_grey(page, ink_value=150, paper_value=235), mode="L").save(
        tmp_path / "in.png")
    option = {} if binarize is None else {"binarize": binarize}
    rows = ostrel.remove_boxes_file(tmp_path / "in.png", tmp_path / "py.png", **option)
    subprocess.run([cli_tool, "remove", tmp_path / "in.png", "-o", tmp_path / "tool.png", "-q"]
                   + ([] if binarize is None else ["--binarize", binarize]), check=True)
    with Image.open(tmp_path / "py.png") as written:
        cleaned = np.asarray(written.convert("L")) < 128
    with Image.open(tmp_path / "tool.png") as written:
        assert np.array_equal(np.asarray(written.convert("L")) < 128, cleaned)
    if ink_kept:
        assert rows == ostrel.detect(page) and rows
        assert np.array_equal(cleaned, ostrel.remove_boxes(page))
    else:
        assert rows == [] and not cleaned.any()


@needs_image_layer
def test_unknown_binarization_is_refused(tmp_path):
    forms.write_pbm(tmp_path / "in.pbm", PAGES["form-1"])
    with pytest.raises(ValueError, match="binarize"):
        ostrel.remove_boxes_file(tmp_path / "in.pbm", tmp_path / "out.pbm", binarize="mean")
