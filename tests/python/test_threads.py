# SPDX-License-Identifier: Apache-2.0
"""Removals on many threads at once give the serial results."""

from concurrent.futures import ThreadPoolExecutor

import numpy as np

import forms
import ostrel


def test_threads_give_the_serial_results():
    pages = [forms.form_page(seed, width=500 + 37 * seed, height=420) for seed in range(6)]
    pages += [forms.to_grey(page) for page in pages]
    serial = [(ostrel.remove_boxes(page), ostrel.detect(page)) for page in pages]

    work = list(range(len(pages))) * 4
    with ThreadPoolExecutor(max_workers=6) as pool:
        cleaned = list(pool.map(lambda i: ostrel.remove_boxes(pages[i]), work))
        found = list(pool.map(lambda i: ostrel.detect(pages[i]), work))

    for i, result, rows in zip(work, cleaned, found):
        assert np.array_equal(result, serial[i][0])
        assert rows == serial[i][1]


def test_threads_reading_one_shared_page():
    page = forms.form_page(21)
    expected = ostrel.remove_boxes(page)
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda _: ostrel.remove_boxes(page), range(16)))
    assert all(np.array_equal(result, expected) for result in results)
