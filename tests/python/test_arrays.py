# SPDX-License-Identifier: Apache-2.0
"""remove_boxes and detect on numpy arrays and Pillow images: dtypes, shapes,
memory layouts, the ink rule, and where the rows found lie on the page."""

import numpy as np
import pytest
from PIL import Image

import forms
import ostrel

PAGE = forms.form_page(11)


def ink_of(result):
    return result if result.dtype == bool else result < 128


# Views of the same pixels with other memory layouts: each maps a C-ordered
# page to an array that compares equal to it.
def every_other_column(page):
    wide = np.zeros((page.shape[0], page.shape[1] * 2), page.dtype)
    wide[:, ::2] = page
    return wide[:, ::2]


LAYOUTS = {
    "fortran_order": np.asfortranarray,
    "column_step_2": every_other_column,
    "negative_row_stride": lambda page: np.flipud(np.flipud(page).copy()),
    "negative_column_stride": lambda page: np.fliplr(np.fliplr(page).copy()),
    "transposed": lambda page: np.ascontiguousarray(page.T).T,
    "read_only": lambda page: np.frombuffer(page.tobytes(), page.dtype).reshape(page.shape),
}


@pytest.mark.parametrize("dtype", [np.bool_, np.uint8])
@pytest.mark.parametrize("layout", sorted(LAYOUTS))
def test_any_layout_gives_the_contiguous_result(dtype, layout):
    page = PAGE if dtype == np.bool_ else forms.to_grey(PAGE)
    expected = ostrel.remove_boxes(page)
    view = LAYOUTS[layout](page)
    assert np.array_equal(view, page)
    before = view.copy()

    result = ostrel.remove_boxes(view)

    assert result.dtype == page.dtype and result.shape == page.shape
    assert result.flags.c_contiguous and result.flags.writeable
    assert not np.shares_memory(result, view)
    assert np.array_equal(view, before), "the input must not change"
    assert np.array_equal(result, expected)


@pytest.mark.parametrize("shape", [(1, 1), (1, 300), (300, 1), (33, 31), (64, 64), (97, 130)])
@pytest.mark.parametrize("dtype", [np.bool_, np.uint8])
def test_small_and_odd_shapes_keep_shape_and_dtype(shape, dtype):
    rng = np.random.default_rng(sum(shape))
    page = rng.integers(0, 256, size=shape).astype(dtype)
    result = ostrel.remove_boxes(page)
    assert result.shape == shape and result.dtype == dtype


def test_every_representation_of_a_page_gives_the_same_ink():
    rng = np.random.default_rng(5)
    grey = np.where(PAGE, rng.integers(0, 128, PAGE.shape), rng.integers(128, 256, PAGE.shape))
    inputs = {
        "bool": PAGE,
        "uint8 black on white": forms.to_grey(PAGE),
        "uint8 random greys": grey.astype(np.uint8),
        'pillow "1"': Image.fromarray(~PAGE),
        'pillow "L"': Image.fromarray(forms.to_grey(PAGE), mode="L"),
    }
    expected = ostrel.remove_boxes(PAGE)
    for name, image in inputs.items():
        result = ostrel.remove_boxes(image)
        if isinstance(image, Image.Image):
            assert result.mode == image.mode and result.size == image.size, name
            result = ~np.asarray(result) if image.mode == "1" else np.asarray(result)
        assert np.array_equal(ink_of(result), expected), name


def test_grey_pixels_keep_their_value_unless_erased():
    rng = np.random.default_rng(9)
    grey = np.where(PAGE, rng.integers(0, 128, PAGE.shape), rng.integers(128, 256, PAGE.shape))
    grey = grey.astype(np.uint8)
    kept_ink = ostrel.remove_boxes(PAGE)

    result = ostrel.remove_boxes(grey)

    erased = PAGE & ~kept_ink
    assert np.array_equal(result[~erased], grey[~erased])
    assert (result[erased] == 255).all()
    assert not (kept_ink & ~PAGE).any(), "the removal only erases"


def test_ink_limit_is_128():
    just_ink = ostrel.detect(forms.to_grey(PAGE, ink_value=127))
    assert just_ink == ostrel.detect(PAGE)
    assert just_ink, "the drawn rows of boxes must be found"
    assert ostrel.detect(forms.to_grey(PAGE, ink_value=128)) == []
    assert np.array_equal(
        ink_of(ostrel.remove_boxes(forms.to_grey(PAGE, ink_value=127))), ostrel.remove_boxes(PAGE))


def test_pillow_result_keeps_mode_size_and_resolution():
    for mode, image in (("1", Image.fromarray(~PAGE)),
                        ("L", Image.fromarray(forms.to_grey(PAGE), mode="L"))):
        image.info["dpi"] = (300, 300)
        result = ostrel.remove_boxes(image)
        assert result.mode == mode and result.size == image.size
        assert result.info.get("dpi") == (300, 300)
        pixels = ~np.asarray(result) if mode == "1" else np.asarray(result) < 128
        assert np.array_equal(pixels, ostrel.remove_boxes(PAGE))


def test_remove_boxes_with_rows_matches_the_two_calls():
    for image in (PAGE, forms.to_grey(PAGE), Image.fromarray(~PAGE)):
        cleaned, rows = ostrel.remove_boxes_with_rows(image)
        expected = ostrel.remove_boxes(image)
        if isinstance(image, Image.Image):
            cleaned, expected = np.asarray(cleaned), np.asarray(expected)
        assert np.array_equal(cleaned, expected)
        assert rows == ostrel.detect(image)


# Rows drawn on a blank page: (x, y, boxes, box width, box height, thickness,
# wall width, slope). Lines are `thickness` rows of ink from y and from
# y + box height; walls every box width.
DRAWN_ROWS = [
    (20, 40, 8, 40, 50, 3, 3, 0.0),
    (35, 30, 6, 52, 44, 2, 2, 0.0),
    (20, 60, 9, 36, 48, 4, 3, 0.01),
    (20, 60, 9, 36, 48, 3, 3, -0.01),
]


@pytest.mark.parametrize("x, y, boxes, box_w, box_h, thick, wall, slope", DRAWN_ROWS)
def test_detect_reports_the_drawn_row_in_page_coordinates(x, y, boxes, box_w, box_h, thick, wall,
                                                          slope):
    page = np.zeros((220, 420), bool)
    forms.draw_box_row(page, x, y, boxes, box_w, box_h, thick, wall, slope)

    # The classic rules' report of a drawn row, to the pixel.
    rows = ostrel.detect(page, mode="classic")

    assert len(rows) == 1
    row = rows[0]
    assert isinstance(row, ostrel.BoxRow) and all(isinstance(w, ostrel.Wall) for w in row.walls)
    last_wall = x + boxes * box_w
    assert (row.left_x, row.right_x) == (x, last_wall + wall - 1)
    # Below the lower line's ink at the left end, below the upper line's ink
    # at the right end, up to the upper line's top ink row.
    assert row.left_y == y + box_h + thick
    assert row.right_y == y + int(slope * (last_wall + wall - 1 - x)) + thick
    assert row.left_y - row.height + 1 == y + int(slope * (last_wall + wall - 1 - x))
    assert row.angle == 0.0 if slope == 0 else np.sign(row.angle) == np.sign(slope)
    walls = [(w.first_x, w.last_x) for w in row.walls]
    assert walls == [(x + i * box_w, x + i * box_w + wall - 1) for i in range(boxes + 1)]
    assert all(w.columns == w.last_x - w.first_x + 1 for w in row.walls)
    assert all(box_h - 2 <= w.length <= box_h + thick for w in row.walls)


def test_rows_are_plain_frozen_objects():
    row = ostrel.detect(PAGE)[0]
    with pytest.raises(AttributeError):
        row.height = 1
    assert row == ostrel.BoxRow(**{f: getattr(row, f) for f in row.__dataclass_fields__})
    assert isinstance(row.walls, tuple) and isinstance(row.angle, float)
