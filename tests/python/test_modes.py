# SPDX-License-Identifier: Apache-2.0
"""The two removal modes through the Python package."""

import numpy as np
import pytest

import ostrel


def dashed_row():
    """A row of six boxes whose lines are dashed (8 ink, 4 white)."""
    page = np.zeros((200, 400), dtype=bool)
    page[40:43, 40:283] = True
    page[90:93, 40:283] = True
    for x in range(40, 283, 40):
        page[40:93, x:x + 3] = True
    for x in range(40, 283, 12):
        page[40:43, x + 8:x + 12] = False
        page[90:93, x + 8:x + 12] = False
    page[60:75, 100:102] = True  # a stroke inside a box
    return page


def test_enhanced_is_the_default_and_finds_what_classic_misses():
    page = dashed_row()
    default = ostrel.remove_boxes(page)
    assert np.array_equal(default, ostrel.remove_boxes(page, mode="enhanced"))
    classic = ostrel.remove_boxes(page, mode="classic")
    assert default[40:93, 38:290].sum() == 30  # only the stroke is left
    assert classic[40:93, 38:290].sum() > default[40:93, 38:290].sum()
    assert len(ostrel.detect(page)) == 1
    assert ostrel.detect(page, mode="classic") == []


def test_every_function_takes_the_mode(tmp_path):
    page = dashed_row()
    cleaned, rows = ostrel.remove_boxes_with_rows(page, mode="classic")
    assert np.array_equal(cleaned, ostrel.remove_boxes(page, mode="classic"))
    assert rows == ostrel.detect(page, mode="classic")
    if ostrel._ostrel.HAS_IMAGE_LAYER:
        from PIL import Image

        Image.fromarray(~page).convert("1").save(tmp_path / "in.png")
        found = ostrel.remove_boxes_file(tmp_path / "in.png", tmp_path / "out.png", mode="enhanced")
        assert len(found) == 1


@pytest.mark.parametrize("call", [ostrel.remove_boxes, ostrel.detect, ostrel.remove_boxes_with_rows])
def test_an_unknown_mode_is_refused(call):
    with pytest.raises(ValueError, match="classic"):
        call(dashed_row(), mode="fast")
