#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Generates 1-bit A4 pages (300 dpi) of printed forms that hold no rows of
character boxes, drawn at the sizes of real scanned forms: headings of bold
sans capitals (45 px, 9 px strokes) and bold serif capitals (35 px), some
underlined; solid black section bars 46 px tall, nearly page wide, with white
24 px capitals; bars 8-12 px wide along the page edge or a border round the
page; tables with black header rows and thick rules; rows of check boxes;
underlined fields; paragraphs. A removal should leave them as they are;
`score.py realset` counts the ink it took.

  printed_form_pages.py --out DIR [--pages N] [--seed S]

Needs python3 with numpy and Pillow. The same seed gives the same pages.
"""
import os

from PIL import Image, ImageDraw, ImageFont

import negative_pages as neg

W, H = neg.W, neg.H
FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SANS_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
SERIF_BOLD = FONT_DIR + "DejaVuSerif-Bold.ttf"
SANS = FONT_DIR + "DejaVuSans.ttf"
# Point sizes whose capitals are 45, 35 and 24 px tall.
SANS_BOLD_45 = 62
SERIF_BOLD_35 = 48
SANS_BOLD_24 = 33
HEADINGS = ("ANSWER SHEET FOR THE MULTIPLE CHOICE TEST", "APPLICATION FOR A CUSTOMER ACCOUNT",
            "PART A PERSONAL DETAILS", "DECLARATION OF THE APPLICANT", "FOR OFFICE USE ONLY",
            "EMPLOYMENT HISTORY", "METER READING AND PAYMENT", "TAX RETURN SUMMARY",
            "MULTIPLE ENTRY VISA FORM", "ELECTRICITY TARIFF TABLE", "LEFT HAND TEMPLATE")


def face(path, size):
    return ImageFont.truetype(path, size) if os.path.exists(path) else ImageFont.load_default()


def heading(d, rng, x0, y0, max_w, max_h):
    """A line of bold capitals, sans 45 px or serif 35 px, some underlined."""
    sans = rng.random() < 0.5
    f = face(SANS_BOLD if sans else SERIF_BOLD, SANS_BOLD_45 if sans else SERIF_BOLD_35)
    text = rng.choice(HEADINGS)
    while f.getlength(text) > max_w and " " in text:
        text = text.rsplit(" ", 1)[0]
    d.text((x0, y0), text, font=f, fill=0)
    box = d.textbbox((x0, y0), text, font=f)
    y = box[3]
    if rng.random() < 0.4:
        t = rng.randint(2, 5)
        neg.hline(d, box[0], box[2], y + rng.randint(4, 10), t)
        y += 10 + t
    return y


def section_bar(d, rng, x0, y0, max_w, max_h):
    """A solid black bar 46 px tall, nearly page wide, white capitals inside."""
    left = max(60, x0 - rng.randint(60, 120))
    right = W - left - rng.randint(0, 40)
    height = rng.randint(44, 48)
    d.rectangle([left, y0, right, y0 + height - 1], fill=0)
    f = face(SANS_BOLD, SANS_BOLD_24)
    text = rng.choice(HEADINGS)
    top = d.textbbox((0, 0), text, font=f)[1]
    d.text((left + rng.randint(15, 40), y0 + (height - 24) // 2 - top), text, font=f, fill=255)
    return y0 + height


def header_table(d, rng, x0, y0, max_w, max_h):
    """A table whose header row is black with white text, rules 3-6 px."""
    rh = rng.randint(45, 80)
    t = rng.randint(3, 6)
    ncols = rng.randint(2, 6)
    width = min(max_w, rng.randint(900, 2200))
    xs = [x0 + width * c // ncols for c in range(ncols + 1)]
    nrows = max(2, min(rng.randint(3, 9), max_h // rh))
    f = face(SANS, max(18, rh // 2 - 4))
    fb = face(SANS_BOLD, max(18, rh // 2 - 4))
    d.rectangle([x0, y0, xs[-1] + t - 1, y0 + rh], fill=0)
    for c in range(ncols):
        d.text((xs[c] + 10, y0 + (rh - fb.size) // 2), neg.words(rng, 1).upper(), font=fb, fill=255)
    for r in range(1, nrows + 1):
        neg.hline(d, x0, xs[-1] + t - 1, y0 + r * rh, t if r == nrows or rng.random() < 0.5 else 2)
    for x in xs:
        neg.vline(d, x, y0, y0 + nrows * rh, t)
    for r in range(1, nrows):
        for c in range(ncols):
            if rng.random() < 0.7:
                text = neg.words(rng, 1) if c == 0 else str(rng.randint(1, 99999))
                d.text((xs[c] + 12, y0 + r * rh + (rh - f.size) // 2), text, font=f, fill=0)
    return y0 + nrows * rh + t


def check_box_row(d, rng, x0, y0, max_w, max_h):
    """Rows of check boxes, each followed by its label."""
    f = face(SANS, rng.randint(24, 32))
    s = rng.randint(28, 45)
    y = y0
    for _ in range(rng.randint(1, 3)):
        x = x0
        while x < x0 + max_w - 400:
            d.rectangle([x, y, x + s, y + s], outline=0, width=rng.randint(2, 4))
            label = neg.words(rng, rng.randint(1, 2))
            d.text((x + s + 14, y + (s - f.size) // 2), label, font=f, fill=0)
            x += s + 14 + int(f.getlength(label)) + rng.randint(50, 120)
        y += s + rng.randint(30, 60)
    return y


def paragraph(d, rng, x0, y0, max_w, max_h):
    f = face(SANS if rng.random() < 0.5 else FONT_DIR + "DejaVuSerif.ttf", rng.randint(22, 32))
    y = y0
    for _ in range(rng.randint(3, 8)):
        line = neg.words(rng, rng.randint(6, 14))
        while f.getlength(line) > max_w:
            line = line.rsplit(" ", 1)[0]
        d.text((x0, y), line, font=f, fill=0)
        y += int(f.size * 1.45)
    return y


BLOCKS = [heading, heading, section_bar, section_bar, header_table, check_box_row,
          neg.underlined_fields, paragraph, neg.table]


def edges(d, rng):
    """A bar 8-12 px wide down one page edge, or a border round the page."""
    t = rng.randint(8, 12)
    if rng.random() < 0.5:
        x = rng.choice([rng.randint(30, 70), W - rng.randint(30, 70) - t])
        neg.vline(d, x, rng.randint(60, 200), H - rng.randint(60, 200), t)
        return 0
    m = rng.randint(40, 80)
    d.rectangle([m, m, W - m, H - m], outline=0, width=t)
    return m + t


def page(rng):
    im = Image.new("L", (W, H), 255)
    d = ImageDraw.Draw(im)
    margin = edges(d, rng)
    y = rng.randint(120, 200) + margin
    heading(d, rng, rng.randint(150, 400), y, W - 600, 100)
    y += 110
    while y < H - 400:
        block = rng.choice(BLOCKS)
        x0 = rng.randint(150, 260) + margin
        limit = H - 200 - margin - y
        y = block(d, rng, x0, y, W - x0 - 180 - margin, min(limit, 900)) + rng.randint(50, 140)
    return neg.turned_1bit(im, rng, 0.5, 1.0)


if __name__ == "__main__":
    neg.write_pages(__doc__, page, "form")
