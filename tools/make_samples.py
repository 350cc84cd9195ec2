#!/usr/bin/env python3
"""Generates the sample form pages in samples/ (1-bit PBM, P4).

Each page holds rows of character boxes of several sizes and line
thicknesses, a slight skew, handwriting-like strokes that cross the lines,
a free-standing rule and a shaded row that must stay. The pages are made
from a fixed seed, so running this again gives the same files.

    python3 tools/make_samples.py [OUTPUT_DIR]
"""
import math
import os
import random
import sys


class Page:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rows = [bytearray(width) for _ in range(height)]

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

    def save_pbm(self, path):
        with open(path, "wb") as out:
            out.write(b"P4\n%d %d\n" % (self.width, self.height))
            for row in self.rows:
                packed = bytearray((self.width + 7) // 8)
                for x, v in enumerate(row):
                    if v:
                        packed[x >> 3] |= 0x80 >> (x & 7)
                out.write(packed)


def box_row(page, x, y, boxes, box_w, box_h, thick, wall, slope):
    """A row of boxes whose lines descend `slope` rows per pixel to the right."""
    right = x + boxes * box_w + wall
    for px in range(x, right):
        dy = int(slope * (px - x))
        page.rect(px, y + dy, px, y + dy + thick - 1)
        page.rect(px, y + box_h + dy, px, y + box_h + dy + thick - 1)
    for i in range(boxes + 1):
        wx = x + i * box_w
        dy = int(slope * (wx - x))
        page.rect(wx, y + dy, wx + wall - 1, y + box_h + dy + thick - 1)


def handwriting(page, rng, x, y, box_w, box_h, radius):
    """A digit-like scribble in the box at (x, y) that pokes through its lines."""
    cx = x + box_w / 2
    pts = []
    kind = rng.randrange(3)
    if kind == 0:  # a tall stroke crossing both lines
        pts = [(cx + rng.uniform(-3, 3), y - 6), (cx + rng.uniform(-4, 4), y + box_h + 7)]
    elif kind == 1:  # a loop
        for k in range(13):
            a = 2 * math.pi * k / 12
            pts.append((cx + math.cos(a) * box_w * 0.28, y + box_h * 0.5 + math.sin(a) * box_h * 0.42))
    else:  # a seven whose tail crosses the bottom line
        pts = [(x + box_w * 0.2, y + 4), (x + box_w * 0.8, y + 4), (cx - 2, y + box_h + 6)]
    page.stroke(pts, radius)


def make_page(seed, width, height, specs):
    rng = random.Random(seed)
    page = Page(width, height)
    for (x, y, boxes, box_w, box_h, thick, wall, slope) in specs:
        box_row(page, x, y, boxes, box_w, box_h, thick, wall, slope)
        for i in range(boxes):
            if rng.random() < 0.7:
                bx = x + i * box_w
                dy = int(slope * (bx - x))
                handwriting(page, rng, bx, y + dy, box_w, box_h, rng.choice([1, 1, 2]))
    # A free-standing rule and a shaded band that are not boxes.
    page.rect(40, height - 60, width - 40, height - 58)
    for yy in range(height - 40, height - 20):
        for xx in range(40, width // 2):
            if (xx + yy) % 2 == 0:
                page.ink(xx, yy)
    return page


PAGES = {
    "form-small": (1, 640, 400, [
        (30, 30, 10, 40, 52, 3, 3, 0.0),
        (30, 140, 8, 56, 64, 2, 2, 0.004),
        (30, 260, 12, 30, 40, 4, 3, -0.003),
    ]),
    "form-skewed": (2, 900, 520, [
        (40, 40, 14, 44, 56, 3, 3, 0.009),
        (60, 170, 9, 70, 80, 3, 4, -0.006),
        (40, 320, 18, 36, 46, 2, 2, 0.002),
    ]),
}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples")
    os.makedirs(out_dir, exist_ok=True)
    for name, (seed, w, h, specs) in PAGES.items():
        path = os.path.join(out_dir, name + ".pbm")
        make_page(seed, w, h, specs).save_pbm(path)
        print(path)


if __name__ == "__main__":
    main()
