# SPDX-License-Identifier: Apache-2.0
"""Drawn form pages for the tests: rows of character boxes (optionally skewed),
strokes that cross their lines, a free-standing rule and a shaded band.

Pages are bool arrays, True = ink, row 0 at the top. Every page is made from a
seed, so a test sees the same page on every run.
"""

import numpy as np


def draw_box_row(page, x, y, boxes, box_w, box_h, thick=3, wall=3, slope=0.0):
    """A row of `boxes` boxes whose lines descend `slope` rows per pixel."""
    right = x + boxes * box_w + wall
    for px in range(x, min(right, page.shape[1])):
        dy = int(slope * (px - x))
        page[max(y + dy, 0):max(y + dy + thick, 0), px] = True
        page[max(y + box_h + dy, 0):max(y + box_h + dy + thick, 0), px] = True
    for i in range(boxes + 1):
        wx = x + i * box_w
        dy = int(slope * (wx - x))
        page[max(y + dy, 0):max(y + box_h + dy + thick, 0), wx:wx + wall] = True


def draw_stroke(page, x0, y0, x1, y1, radius=1):
    steps = max(abs(x1 - x0), abs(y1 - y0)) * 2 + 1
    for t in np.linspace(0.0, 1.0, steps):
        cx, cy = int(round(x0 + (x1 - x0) * t)), int(round(y0 + (y1 - y0) * t))
        page[max(cy - radius, 0):cy + radius + 1, max(cx - radius, 0):cx + radius + 1] = True


def form_page(seed, width=700, height=460):
    """A page with three rows of boxes of random size and skew, characters
    that poke through the lines, a rule and a shaded band that must stay."""
    rng = np.random.default_rng(seed)
    page = np.zeros((height, width), dtype=bool)
    y = 25
    for _ in range(3):
        boxes = int(rng.integers(6, 12))
        box_w = int(rng.integers(30, 50))
        box_h = int(rng.integers(38, 60))
        thick = int(rng.integers(2, 5))
        slope = float(rng.uniform(-0.008, 0.008))
        x = int(rng.integers(10, 40))
        boxes = min(boxes, (width - x - 10) // box_w)
        draw_box_row(page, x, y, boxes, box_w, box_h, thick, int(rng.integers(2, 4)), slope)
        for i in range(boxes):
            if rng.random() < 0.7:
                bx = x + i * box_w + box_w // 2
                dy = int(slope * (bx - x))
                draw_stroke(page, bx + int(rng.integers(-4, 5)), y + dy - 6,
                            bx + int(rng.integers(-4, 5)), y + dy + box_h + 6,
                            int(rng.integers(1, 3)))
        y += box_h + int(rng.integers(35, 70))
    page[height - 45:height - 42, 30:width - 30] = True
    band = np.indices((20, width // 2 - 30)).sum(axis=0) % 2 == 0
    page[height - 30:height - 10, 30:width // 2] = band
    return page


def to_grey(ink, ink_value=0, paper_value=255):
    return np.where(ink, np.uint8(ink_value), np.uint8(paper_value)).astype(np.uint8)


def write_pbm(path, ink):
    height, width = ink.shape
    with open(path, "wb") as out:
        out.write(b"P4\n%d %d\n" % (width, height))
        out.write(np.packbits(ink, axis=1).tobytes())


def read_pbm(path):
    data = open(path, "rb").read()
    assert data[:2] == b"P4", path
    fields, i = [], 2
    while len(fields) < 2:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            i = data.index(b"\n", i)
            continue
        j = i
        while data[j:j + 1].isdigit():
            j += 1
        fields.append(int(data[i:j]))
        i = j
    width, height = fields
    row_bytes = (width + 7) // 8
    rows = np.frombuffer(data, np.uint8, count=height * row_bytes, offset=i + 1)
    return np.unpackbits(rows.reshape(height, row_bytes), axis=1)[:, :width].astype(bool)
