# SPDX-License-Identifier: Apache-2.0
"""TIFF fields that users rely on survive the tool and remove_boxes_file."""

import subprocess

import numpy as np
import pytest
from PIL import Image, TiffImagePlugin

import forms
import ostrel

FIELDS = {269: "claims/0042", 270: "scanned form, side A", 315: "scanner 7", 297: (1, 3)}


def write_tiff_with_fields(path, page):
    info = TiffImagePlugin.ImageFileDirectory_v2()
    for tag, value in FIELDS.items():
        info[tag] = value
    info[296] = 3  # centimetres
    info[282] = info[283] = 118.11  # 300 dots per inch
    Image.fromarray(~page).save(path, compression="group4", tiffinfo=info)


def fields_of(path):
    with Image.open(path) as image:
        tags = image.tag_v2
        return {tag: tags.get(tag) for tag in FIELDS}, tags.get(296), round(float(tags.get(282)))


@pytest.mark.parametrize("writer", ["tool", "python"])
def test_fields_are_kept(tmp_path, writer, cli_tool):
    if writer == "python" and not ostrel._ostrel.HAS_IMAGE_LAYER:
        pytest.skip("built without the image layer")
    page = forms.form_page(3)
    write_tiff_with_fields(tmp_path / "in.tif", page)
    if writer == "tool":
        subprocess.run([cli_tool, "remove", tmp_path / "in.tif", "-o", tmp_path / "out.tif", "-q"],
                       check=True)
    else:
        ostrel.remove_boxes_file(tmp_path / "in.tif", tmp_path / "out.tif")
    # The fields as Pillow reads them back from the input (it stores its
    # PageNumber its own way), and the text fields as they were set.
    kept = fields_of(tmp_path / "out.tif")
    assert kept == fields_of(tmp_path / "in.tif")
    assert {tag: kept[0][tag] for tag in (269, 270, 315)} == {tag: FIELDS[tag] for tag in (269, 270, 315)}
    assert kept[1:] == (3, 118)
    with Image.open(tmp_path / "out.tif") as image:
        assert np.array_equal(np.asarray(image.convert("L")) < 128, ostrel.remove_boxes(page))
