# SPDX-License-Identifier: Apache-2.0
"""The boxes of each row: detect() rows carry their cells, cells() gives each
box with its cleaned pixels and a square of it, the same as the tool's."""

import json
import os
import pathlib
import sys
import subprocess

import numpy as np
import pytest
from PIL import Image

import forms
import ostrel


def plain_page():
    """Six boxes of 37 x 47 inside pixels, walls of 3 every 40 columns from
    column 40, lines of 3 rows at rows 40 and 90; a stroke in box 2."""
    page = np.zeros((200, 400), dtype=bool)
    forms.draw_box_row(page, 40, 40, 6, 40, 50)
    forms.draw_stroke(page, 135, 55, 145, 80)
    return page


@pytest.mark.parametrize("mode", ["classic", "enhanced"])
def test_detect_rows_carry_their_cells(mode):
    (row,) = ostrel.detect(plain_page(), mode=mode)
    assert [cell.index for cell in row.cells] == list(range(6))
    for i, cell in enumerate(row.cells):
        left, right = 43 + 40 * i, 79 + 40 * i
        assert (cell.left, cell.top, cell.right, cell.bottom) == (left, 43, right, 89)
        assert cell.corners == ((left, 43), (right, 43), (right, 89), (left, 89))
        assert cell.field == 0 and not cell.inferred


def test_cells_give_the_cleaned_pixels_of_each_box():
    page = plain_page()
    cleaned = ostrel.remove_boxes(page)
    found = ostrel.cells(forms.to_grey(page), size=28)
    assert len(found) == 6
    for item in found:
        c = item.cell
        assert item.row == 0
        assert item.image.dtype == np.bool_
        assert np.array_equal(item.image, cleaned[c.top:c.bottom + 1, c.left:c.right + 1])
        assert item.ink == int(item.image.sum())
        assert item.empty == (item.ink * 100 < item.image.size)
        assert item.square.shape == (28, 28) and item.square.dtype == np.bool_
    assert [item.empty for item in found] == [True, True, False, True, True, True]
    # The stroke's longer side (rows) fills 20 of the 28 rows of its square.
    rows = np.nonzero(found[2].square.any(axis=1))[0]
    assert (rows.min(), rows.max()) == (4, 23)
    assert ostrel.cells(page)[2].square is None


@pytest.mark.parametrize("size", [0, 7, 2.5, True, "28"])
def test_cells_refuse_a_square_size_that_is_not_one(size):
    with pytest.raises(ValueError):
        ostrel.cells(plain_page(), size=size)


def test_cells_equal_the_tools_box_images(tmp_path, cli_tool):
    page = forms.form_page(2)
    Image.fromarray(forms.to_grey(page), mode="L").save(tmp_path / "form.png")
    subprocess.run([cli_tool, "remove", tmp_path / "form.png", "-o", tmp_path / "out.png", "-q",
                    "--cells", tmp_path / "boxes", "--cell-size", "28"], check=True,
                   capture_output=True)
    lines = [json.loads(line)
             for line in (tmp_path / "boxes" / "form.cells.jsonl").read_text().splitlines()]
    found = ostrel.cells(page, size=28)
    assert len(found) == len(lines) > 0
    for item, line in zip(found, lines):
        c = item.cell
        assert (line["row"], line["cell"], line["field"]) == (item.row, c.index, c.field)
        assert line["box"] == [c.left, c.top, c.right, c.bottom]
        assert line["ink"] == item.ink and line["empty"] == item.empty
        for name, pixels in ((line["file"], item.image), (line["square"], item.square)):
            with Image.open(tmp_path / "boxes" / name) as written:
                assert np.array_equal(np.asarray(written.convert("L")) < 128, pixels)


def test_the_grid_example_lays_out_every_box(tmp_path):
    page = np.zeros((260, 700), dtype=bool)
    for x in (40, 153):  # two fields of two boxes, 30 columns apart
        forms.draw_box_row(page, x, 40, 2, 40, 50)
    forms.draw_box_row(page, 40, 150, 6, 40, 50)
    forms.draw_stroke(page, 135, 165, 145, 190)
    Image.fromarray(forms.to_grey(page), mode="L").save(tmp_path / "form.png")
    example = pathlib.Path(__file__).parents[2] / "examples" / "cells_grid.py"
    done = subprocess.run([sys.executable, example, tmp_path / "form.png", tmp_path / "grid.png",
                           "--size", "20"], check=True, capture_output=True, text=True,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    assert done.stdout.splitlines() == ["row at (43, 43): 4 boxes, 2 fields, 0 with ink",
                                        "row at (43, 153): 6 boxes, 1 field, 1 with ink"]
    with Image.open(tmp_path / "grid.png") as grid:
        # Six squares and five gaps of 2 on the widest line; two lines.
        assert grid.size == (6 * 20 + 5 * 2, 2 * 20 + 2)
