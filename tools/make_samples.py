#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Generates the form pages of samples/ and the golden-test inputs of tests/golden/.

Each page holds rows of character boxes of several sizes and line
thicknesses, a slight skew, handwriting-like strokes that cross the lines, a
free-standing rule and a row of shaded boxes; the last two must come out of a
removal unchanged. The pages are drawn from fixed seeds, so running this again
gives the same files. Beside each golden input a `.keep` file lists the
rectangles (x0 y0 x1 y1, inclusive) whose ink a removal must keep.

    python3 tools/make_samples.py                  # samples/ and tests/golden/
    python3 tools/make_samples.py --png IN.pbm OUT.png [IN2.pbm OUT2.png ...]

The golden expected outputs (*.expected.pbm) are not made here: the golden
test writes them when run with OSTREL_UPDATE_GOLDEN=1.
"""
import math
import os
import random
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


class Page:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rows = [bytearray(width) for _ in range(height)]
        self.keep = []  # rectangles whose ink must stay

    def ink(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = 1

    def rect(self, x0, y0, x1, y1):
        for y in range(max(y0, 0), min(y1, self.height - 1) + 1):
            row = self.rows[y]
            for x in range(max(x0, 0), min(x1, self.width - 1) + 1):
                row[x] = 1

    def pen(self, x, y, radius):
        for dy in range(-radius, radius + 1):
            for dx in range(-radius, radius + 1):
                if dx * dx + dy * dy <= radius * radius + radius:
                    self.ink(int(round(x + dx)), int(round(y + dy)))

    def stroke(self, points, radius):
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            steps = max(1, int(max(abs(xb - xa), abs(yb - ya)) * 2))
            for i in range(steps + 1):
                t = i / steps
                self.pen(xa + (xb - xa) * t, ya + (yb - ya) * t, radius)

    def packed_rows(self):
        for row in self.rows:
            packed = bytearray((self.width + 7) // 8)
            for x, v in enumerate(row):
                if v:
                    packed[x >> 3] |= 0x80 >> (x & 7)
            yield bytes(packed)

    def save_pbm(self, path):
        with open(path, "wb") as out:
            out.write(b"P4\n%d %d\n" % (self.width, self.height))
            for packed in self.packed_rows():
                out.write(packed)

    def save_keep(self, path):
        with open(path, "w") as out:
            for rect in self.keep:
                out.write("%d %d %d %d\n" % rect)


def box_row(page, x, y, boxes, box_w, box_h, thick, wall, slope, shaded=False):
    """A row of boxes whose lines descend `slope` rows per pixel to the right."""
    right = x + boxes * box_w + wall
    for px in range(x, right):
        dy = int(slope * (px - x))
        page.rect(px, y + dy, px, y + dy + thick - 1)
        page.rect(px, y + box_h + dy, px, y + box_h + dy + thick - 1)
        if shaded:  # half the pixels inside the boxes: the fill test keeps the row
            for py in range(y + dy + thick, y + box_h + dy):
                if (px + py) % 2 == 0:
                    page.ink(px, py)
    for i in range(boxes + 1):
        wx = x + i * box_w
        dy = int(slope * (wx - x))
        page.rect(wx, y + dy, wx + wall - 1, y + box_h + dy + thick - 1)


def handwriting(page, rng, x, y, box_w, box_h, radius):
    """A digit-like scribble in the box at (x, y); most of them cross a line."""
    cx = x + box_w / 2
    kind = rng.randrange(4)
    if kind == 0:  # a slanted one that pokes through both lines
        lean = box_w * 0.45
        pts = [(cx + lean / 2, y - 7), (cx - lean / 2, y + box_h + 8)]
    elif kind == 1:  # a zero that bulges over the top line
        pts = []
        for k in range(17):
            a = 2 * math.pi * k / 16
            pts.append((cx + math.cos(a) * box_w * 0.26, y + box_h * 0.4 + math.sin(a) * box_h * 0.52))
    elif kind == 2:  # a seven with a steep flag whose tail crosses the bottom line
        pts = [(x + box_w * 0.3, y + box_h * 0.35), (x + box_w * 0.72, y + box_h * 0.15),
               (cx - box_w * 0.12, y + box_h + 7)]
    else:  # a two that stays inside its box
        pts = [(x + box_w * 0.25, y + box_h * 0.3), (cx, y + box_h * 0.15),
               (x + box_w * 0.75, y + box_h * 0.3), (x + box_w * 0.25, y + box_h * 0.85),
               (x + box_w * 0.78, y + box_h * 0.85)]
    page.stroke(pts, radius)


def make_page(seed, width, height, rows, shaded_row=None, rule_y=None, fill=0.75):
    rng = random.Random(seed)
    page = Page(width, height)
    for (x, y, boxes, box_w, box_h, thick, wall, slope) in rows:
        box_row(page, x, y, boxes, box_w, box_h, thick, wall, slope)
        for i in range(boxes):
            if rng.random() < fill:
                bx = x + i * box_w
                dy = int(slope * (bx - x))
                handwriting(page, rng, bx, y + dy, box_w, box_h, rng.choice([1, 1, 2]))
    if shaded_row is not None:
        x, y, boxes, box_w, box_h, thick, wall = shaded_row
        box_row(page, x, y, boxes, box_w, box_h, thick, wall, 0.0, shaded=True)
        page.keep.append((x, y, x + boxes * box_w + wall - 1, y + box_h + thick - 1))
    if rule_y is not None:  # a free-standing rule, not part of any box
        page.rect(30, rule_y, width - 30, rule_y + 2)
        page.keep.append((30, rule_y, width - 30, rule_y + 2))
    return page


# name: seed, width, height, rows of boxes (x, y, boxes, box width, box height,
# thickness, wall width, slope), shaded row (x, y, boxes, box width, box height,
# thickness, wall width), rule row.
SAMPLES = {
    "form-small": (1, 640, 480, [
        (30, 30, 10, 40, 52, 3, 3, 0.0),
        (30, 130, 8, 56, 64, 2, 2, 0.004),
        (30, 250, 12, 30, 40, 4, 3, -0.003),
    ], (30, 340, 6, 40, 44, 3, 3), 430),
    "form-skewed": (2, 900, 640, [
        (40, 40, 14, 44, 56, 3, 3, 0.009),
        (60, 170, 9, 70, 80, 3, 4, -0.006),
        (40, 320, 18, 36, 46, 2, 2, 0.002),
    ], (40, 430, 8, 50, 56, 3, 3), 560),
    "form-thin-and-thick": (3, 760, 560, [
        (30, 30, 12, 40, 50, 1, 1, 0.0),
        (30, 130, 9, 60, 72, 6, 4, 0.003),
        (30, 260, 14, 34, 44, 2, 2, -0.004),
        (30, 350, 7, 70, 60, 5, 5, 0.0),
    ], (30, 450, 5, 44, 40, 2, 2), 520),
}

GOLDEN = {
    "plain-row": (11, 320, 120, [(20, 30, 6, 44, 50, 3, 3, 0.0)], None, 100, 0.0),
    "strokes": (12, 360, 150, [(20, 30, 7, 46, 56, 3, 3, 0.0)], None, 120, 1.0),
    "skew-and-thickness": (13, 420, 260, [
        (20, 25, 8, 44, 52, 4, 3, 0.006),
        (30, 140, 10, 34, 44, 2, 2, -0.005),
    ], None, 230, 0.6),
    "mixed-page": (14, 480, 330, [
        (20, 20, 9, 44, 56, 3, 3, 0.002),
        (20, 120, 12, 32, 40, 5, 3, 0.0),
    ], (20, 210, 6, 40, 48, 3, 3), 300, 0.7),
}


def png_from_pbm(pbm_path, png_path):
    """A 1-bit grey PNG of a P4 PBM (ink black), written with the standard library."""
    with open(pbm_path, "rb") as f:
        data = f.read()
    # Header: magic, width, height, each after whitespace or '#' comments,
    # then a single whitespace byte before the pixels.
    fields, pos = [], 0
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P4":
        raise ValueError("%s is not a binary PBM (P4)" % pbm_path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    row_bytes = (width + 7) // 8
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter: none
        raw.extend(b ^ 0xFF for b in pixels[y * row_bytes:(y + 1) * row_bytes])  # PNG: 1 is white

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(png_path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def main(argv):
    if argv[:1] == ["--png"]:
        pairs = argv[1:]
        for pbm, png in zip(pairs[0::2], pairs[1::2]):
            png_from_pbm(pbm, png)
            print(png)
        return
    samples_dir = os.path.join(ROOT, "samples")
    golden_dir = os.path.join(ROOT, "tests", "golden")
    os.makedirs(samples_dir, exist_ok=True)
    os.makedirs(golden_dir, exist_ok=True)
    for name, (seed, w, h, rows, shaded, rule_y) in SAMPLES.items():
        path = os.path.join(samples_dir, name + ".pbm")
        make_page(seed, w, h, rows, shaded, rule_y).save_pbm(path)
        print(path)
    for name, (seed, w, h, rows, shaded, rule_y, fill) in GOLDEN.items():
        page = make_page(seed, w, h, rows, shaded, rule_y, fill)
        path = os.path.join(golden_dir, name + ".pbm")
        page.save_pbm(path)
        page.save_keep(os.path.join(golden_dir, name + ".keep"))
        print(path)


if __name__ == "__main__":
    main(sys.argv[1:])
