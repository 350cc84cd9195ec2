#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Shows the boxes of a form page as a classifier would see them.

    python3 examples/cells_grid.py FORM GRID.png [--size 28] [--mode enhanced]

Removes the rows of boxes from FORM (any image Pillow reads), takes each box's
cleaned content centred and scaled into a square of SIZE pixels (as digit
recognizers trained on 28 x 28 images take them) and lays the squares out in
GRID.png: one line of squares per row of boxes, a wider gap where a new field
of the row begins, empty boxes grey. It prints one line per row: its place,
its boxes, its fields and how many boxes hold ink.

A classifier takes the squares as they are, for example
``model.predict(np.stack([c.square for c in boxes]).reshape(len(boxes), -1))``.
"""

import argparse
import sys

import numpy as np
from PIL import Image

import ostrel

GAP = 2  # pixels between two squares
FIELD_GAP = 8  # pixels before the first square of a new field


def grid(rows, size):
    """The squares of each row side by side, the rows one under the other."""
    lines = []
    for boxes in rows:
        parts = []
        for i, box in enumerate(boxes):
            if i > 0:
                gap = FIELD_GAP if box.cell.field != boxes[i - 1].cell.field else GAP
                parts.append(np.full((size, gap), 255, np.uint8))
            square = np.where(box.square, 0, 255).astype(np.uint8)
            if box.empty:
                square[:] = 200
            parts.append(square)
        lines.append(np.hstack(parts))
    width = max(line.shape[1] for line in lines)
    page = np.full((len(lines) * (size + GAP) - GAP, width), 255, np.uint8)
    for r, line in enumerate(lines):
        page[r * (size + GAP):r * (size + GAP) + size, :line.shape[1]] = line
    return page


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("form")
    parser.add_argument("grid")
    parser.add_argument("--size", type=int, default=28)
    parser.add_argument("--mode", default="enhanced", choices=["enhanced", "classic"])
    args = parser.parse_args()

    with Image.open(args.form) as image:
        page = np.asarray(image.convert("L"))
    boxes = ostrel.cells(page, size=args.size, mode=args.mode)
    if not boxes:
        print(f"{args.form}: no rows of boxes found", file=sys.stderr)
        return 1
    rows = []
    for box in boxes:
        if not rows or rows[-1][0].row != box.row:
            rows.append([])
        rows[-1].append(box)
    # Top of the page first: the engine finds rows from the bottom up.
    rows.sort(key=lambda row: (row[0].cell.top, row[0].cell.left))
    for row in rows:
        first = row[0].cell
        fields = row[-1].cell.field + 1
        inked = sum(not box.empty for box in row)
        print(f"row at ({first.left}, {first.top}): {len(row)} boxes, {fields} "
              f"field{'s' if fields > 1 else ''}, {inked} with ink")
    Image.fromarray(grid(rows, args.size), mode="L").save(args.grid)
    return 0


if __name__ == "__main__":
    sys.exit(main())
