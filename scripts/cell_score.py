#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Scores the cells of an `ostrel detect` report against generated form pages.

    cell_score.py PAGES_DIR REPORT.json [--pages]

PAGES_DIR holds the generator's pages: page_NNN.png with page_NNN.json (what
was drawn, row by row, before the page was turned by its skew) and
page_NNN.frame.png (the frame pixels after the turn). A drawn box is found
when a reported cell covers its inside with an intersection over union of at
least 0.8. Prints, in total (and per page with --pages):
  boxes     drawn boxes
  found%    drawn boxes that a reported cell finds
  cells     reported cells
  unmatched%  reported cells that find no drawn box
  grouped   drawn rows of more than one field
  fields%   of those, rows whose boxes are all found, in one reported row,
            and parted into fields as drawn
"""
import argparse
import json
import math
import os
import sys

import numpy as np
from PIL import Image

IOU_FOUND = 0.8
FIELD_GAP = 20  # columns without frame ink that part two drawn fields (gaps are 24 or more)


def polygon_area(points):
    area = 0.0
    for i in range(len(points)):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % len(points)]
        area += x0 * y1 - x1 * y0
    return abs(area) / 2.0


def clip(subject, clipper):
    """Sutherland-Hodgman: the part of convex `subject` inside convex `clipper`."""
    def inside(p, a, b, sign):
        return sign * ((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) >= 0

    def cross_point(p, q, a, b):
        x1, y1, x2, y2 = p[0], p[1], q[0], q[1]
        x3, y3, x4, y4 = a[0], a[1], b[0], b[1]
        den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
        if abs(den) < 1e-12:
            return q
        t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den
        return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))

    # orientation of the clipper
    s = 0.0
    for i in range(len(clipper)):
        x0, y0 = clipper[i]
        x1, y1 = clipper[(i + 1) % len(clipper)]
        s += x0 * y1 - x1 * y0
    sign = 1 if s > 0 else -1
    output = list(subject)
    for i in range(len(clipper)):
        a, b = clipper[i], clipper[(i + 1) % len(clipper)]
        source, output = output, []
        if not source:
            break
        for j in range(len(source)):
            p, q = source[j - 1], source[j]
            if inside(q, a, b, sign):
                if not inside(p, a, b, sign):
                    output.append(cross_point(p, q, a, b))
                output.append(q)
            elif inside(p, a, b, sign):
                output.append(cross_point(p, q, a, b))
    return output


def iou(p, q):
    inter = clip(p, q)
    if len(inter) < 3:
        return 0.0
    a = polygon_area(inter)
    return a / (polygon_area(p) + polygon_area(q) - a)


class Turn:
    """The generator's turn of the page about its centre: drawn -> page."""

    def __init__(self, skew_deg, width, height):
        t = math.radians(skew_deg)
        self.c, self.s = math.cos(t), math.sin(t)
        self.cx, self.cy = (width - 1) / 2.0, (height - 1) / 2.0

    def to_page(self, u, v):
        du, dv = u - self.cx, v - self.cy
        return (self.cx + self.c * du - self.s * dv, self.cy + self.s * du + self.c * dv)


def wall_profile(frame, turn, row, top, u0, u1):
    """Per drawn column u0..u1: the share of the box's inside rows with frame ink."""
    h, wd = frame.shape
    rows = range(top + row["t_h"], top + row["box_h"] - row["t_h"])
    profile = []
    for u in range(u0, u1 + 1):
        ink = 0
        for v in rows:
            px, py = turn.to_page(u, v)
            xi, yi = int(round(px)), int(round(py))
            ink += 0 <= xi < wd and 0 <= yi < h and bool(frame[yi, xi])
        profile.append(ink / max(1, len(rows)))
    return profile


def group_extents(frame, turn, row, top):
    """The first and last column of each drawn field, from the frame pixels:
    the lines part the fields, the walls give their ends to the column."""
    x, w = row["bbox"][0], row["bbox"][2]
    h, wd = frame.shape
    cols = []
    for u in range(x - 4, x + w + 4):
        ink = False
        for v in (top + row["t_h"] // 2, top + row["box_h"] - 1 - row["t_h"] // 2):
            px, py = turn.to_page(u, v)
            xi, yi = int(round(px)), int(round(py))
            if 0 <= xi < wd and 0 <= yi < h and frame[yi, xi]:
                ink = True
        cols.append(ink)
    runs, start, last = [], None, None
    for i, ink in enumerate(cols):
        if not ink:
            continue
        if start is None or i - last > FIELD_GAP:
            if start is not None:
                runs.append([start + x - 4, last + x - 4])
            start = i
        last = i
    if start is not None:
        runs.append([start + x - 4, last + x - 4])
    for run in runs:
        near = wall_profile(frame, turn, row, top, run[0] - 4, run[0] + 4)
        firsts = [run[0] - 4 + i for i, f in enumerate(near) if f >= 0.5]
        if firsts:
            run[0] = firsts[0]
        near = wall_profile(frame, turn, row, top, run[1] - 4, run[1] + 4)
        lasts = [run[1] - 4 + i for i, f in enumerate(near) if f >= 0.5]
        if lasts:
            run[1] = lasts[-1]
    if runs:
        runs[0][0], runs[-1][1] = x, x + w - 1
    return runs


def drawn_boxes(meta, frame, turn):
    """Per drawn row: a list of (field, polygon on the page)."""
    rows = []
    for row in meta["rows"]:
        bw, bh, th, tv = row["box_w"], row["box_h"], row["t_h"], row["t_v"]
        top = row["bbox"][1]
        if "double" in row:
            d = row["double"]
            top += (d["gap"] + d["t"]) * d["top"]
        groups = row["groups"]
        if len(groups) == 1:
            starts = [(row["bbox"][0], row["bbox"][0] + row["bbox"][2] - 1)]
        else:
            starts = group_extents(frame, turn, row, top)
            if len(starts) != len(groups):
                starts = None
        boxes = []
        if starts:
            k0 = groups[0]
            width0 = starts[0][1] - starts[0][0] + 1
            gap = 0
            if row["separated"] and k0 > 1:
                gap = max(0, int(round((width0 - tv - k0 * bw) / (k0 - 1))))
            for field, ((gx, _), k) in enumerate(zip(starts, groups)):
                for i in range(k):
                    bx = gx + i * (bw + gap)
                    u0, u1 = bx + tv - 0.5, bx + bw - 0.5
                    v0, v1 = top + th - 0.5, top + bh - th - 0.5
                    poly = [turn.to_page(u0, v0), turn.to_page(u1, v0),
                            turn.to_page(u1, v1), turn.to_page(u0, v1)]
                    boxes.append((field, poly))
        rows.append({"boxes": boxes, "grouped": len(groups) > 1, "known": bool(starts)})
    return rows


def cell_polygon(cell):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = cell["corners"]
    return [(x0 - 0.5, y0 - 0.5), (x1 + 0.5, y1 - 0.5), (x2 + 0.5, y2 + 0.5), (x3 - 0.5, y3 + 0.5)]


def bounds(poly):
    xs, ys = [p[0] for p in poly], [p[1] for p in poly]
    return min(xs), min(ys), max(xs), max(ys)


def score_page(meta, frame, report_rows):
    turn = Turn(meta.get("skew_deg", 0.0), frame.shape[1], frame.shape[0])
    drawn = drawn_boxes(meta, frame, turn)
    cells = []  # (row index, field, polygon, bounds)
    for ri, row in enumerate(report_rows):
        for cell in row.get("cells", []):
            poly = cell_polygon(cell)
            cells.append((ri, cell["field"], poly, bounds(poly)))
    matched_cell = [False] * len(cells)
    totals = dict(boxes=0, found=0, cells=len(cells), unmatched=0, grouped=0, fields=0)
    for row in drawn:
        if not row["known"]:
            continue
        hits = []
        for field, poly in row["boxes"]:
            totals["boxes"] += 1
            bx = bounds(poly)
            best, best_i = 0.0, -1
            for i, (_, _, cpoly, cb) in enumerate(cells):
                if cb[0] > bx[2] or cb[2] < bx[0] or cb[1] > bx[3] or cb[3] < bx[1]:
                    continue
                value = iou(poly, cpoly)
                if value > best:
                    best, best_i = value, i
            if best >= IOU_FOUND:
                totals["found"] += 1
                matched_cell[best_i] = True
                hits.append((field, best_i))
            else:
                hits.append((field, -1))
        if row["grouped"]:
            totals["grouped"] += 1
            ok = all(i >= 0 for _, i in hits) and len({cells[i][0] for _, i in hits}) == 1
            if ok:
                pairs = {(f, cells[i][1]) for f, i in hits}
                ok = (len(pairs) == len({f for f, _ in pairs}) == len({g for _, g in pairs}))
            totals["fields"] += ok
    totals["unmatched"] = sum(1 for m in matched_cell if not m)
    return totals


def percent(part, whole):
    return 100.0 * part / whole if whole else 100.0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("pages_dir")
    ap.add_argument("report")
    ap.add_argument("--pages", action="store_true", help="a line per page too")
    args = ap.parse_args()
    with open(args.report) as f:
        report = json.load(f)
    keys = ("boxes", "found", "cells", "unmatched", "grouped", "fields")
    total = dict.fromkeys(keys, 0)
    print("%-12s %7s %7s %7s %10s %7s %7s" % ("page", "boxes", "found%", "cells", "unmatched%",
                                               "grouped", "fields%"))

    def line(name, t):
        print("%-12s %7d %7.2f %7d %10.2f %7d %7.2f" % (
            name, t["boxes"], percent(t["found"], t["boxes"]), t["cells"],
            100.0 - percent(t["cells"] - t["unmatched"], t["cells"]), t["grouped"],
            percent(t["fields"], t["grouped"])))

    for entry in sorted(report["files"], key=lambda e: e["input"]):
        stem = os.path.splitext(os.path.basename(entry["input"]))[0]
        meta_path = os.path.join(args.pages_dir, stem + ".json")
        frame_path = os.path.join(args.pages_dir, stem + ".frame.png")
        if not os.path.exists(meta_path) or not entry.get("pages"):
            continue
        with open(meta_path) as f:
            meta = json.load(f)
        frame = np.array(Image.open(frame_path).convert("L")) < 128
        t = score_page(meta, frame, entry["pages"][0]["rows"])
        for k in keys:
            total[k] += t[k]
        if args.pages:
            line(stem, t)
    line("TOTAL", total)
    return 0


if __name__ == "__main__":
    sys.exit(main())
