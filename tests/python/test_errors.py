# SPDX-License-Identifier: Apache-2.0
"""Bad input is refused with a clear TypeError or ValueError, never a crash."""

import numpy as np
import pytest
from PIL import Image

import ostrel

BAD_INPUTS = [
    # (what, image, exception, words the message must contain)
    ("3-D array", np.zeros((4, 5, 3), np.uint8), ValueError, "shape (4, 5, 3)"),
    ("3-D with one channel", np.zeros((4, 5, 1), bool), ValueError, "2-D"),
    ("1-D array", np.zeros(9, np.uint8), ValueError, "shape (9,)"),
    ("0-D array", np.array(True), ValueError, "2-D"),
    ("no rows", np.zeros((0, 5), bool), ValueError, "empty"),
    ("no columns", np.zeros((5, 0), np.uint8), ValueError, "empty"),
    ("float32", np.zeros((4, 4), np.float32), TypeError, "float32"),
    ("int16", np.zeros((4, 4), np.int16), TypeError, "int16"),
    ("int8", np.zeros((4, 4), np.int8), TypeError, "int8"),
    ("uint16", np.zeros((4, 4), np.uint16), TypeError, "uint16"),
    ("object", np.zeros((4, 4), object), TypeError, "object"),
    ("nested list", [[0, 255], [255, 0]], TypeError, "list"),
    ("bytes", b"\x00\xff", TypeError, "bytes"),
    ("None", None, TypeError, "NoneType"),
    ("pillow RGB", Image.new("RGB", (8, 8)), ValueError, '"RGB"'),
    ("pillow P", Image.new("P", (8, 8)), ValueError, '"P"'),
    ("pillow I;16", Image.new("I;16", (8, 8)), ValueError, '"I;16"'),
]


@pytest.mark.parametrize("function", [ostrel.remove_boxes, ostrel.detect,
                                      ostrel.remove_boxes_with_rows])
@pytest.mark.parametrize("what, image, error, words", BAD_INPUTS,
                         ids=[case[0] for case in BAD_INPUTS])
def test_bad_input_raises_a_clear_error(function, what, image, error, words):
    with pytest.raises(error) as raised:
        function(image)
    assert words in str(raised.value), what


def test_compiled_module_refuses_what_the_package_refuses():
    # The compiled functions check on their own; no implicit conversion of lists.
    with pytest.raises(TypeError):
        ostrel._ostrel.remove_boxes([[1, 0], [0, 1]])
    with pytest.raises(ValueError):
        ostrel._ostrel.detect(np.zeros((2, 2, 2), bool))


def test_too_large_page_is_refused_before_any_work():
    # A zero-stride view: 2**31 columns of one byte, taking no memory.
    huge = np.lib.stride_tricks.as_strided(np.zeros(1, np.uint8), shape=(1, 2**31), strides=(0, 0))
    with pytest.raises(ValueError, match="too large"):
        ostrel.remove_boxes(huge)
    tall = np.lib.stride_tricks.as_strided(np.zeros(1, bool), shape=(2**28, 40), strides=(0, 0))
    with pytest.raises(ValueError, match="too large"):
        ostrel.detect(tall)
