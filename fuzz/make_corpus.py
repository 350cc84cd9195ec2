#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the seed corpus of the fuzz targets into DIR/<target>/.

osr_run_fuzzer:     small valid 1-bit packed DIBs (rows of boxes, lines,
                    strokes, noise, edge sizes) and a few refused headers.
dib_convert_fuzzer: image descriptions (even first byte) and raw packed DIBs
                    of 1, 8 and 24 bits (odd first byte).
image_load_fuzzer:  small files of the readable formats, each behind the
                    byte of its format code. Formats that need Pillow to be
                    written are skipped when it is missing.
pdf_load_fuzzer:    small PDFs written byte by byte: 1-bit, grey Flate and
                    indexed scan pages, an image mask, a page with a text
                    layer, a vector page, several pages.

Usage: make_corpus.py DIR
"""
import io
import random
import struct
import sys
from pathlib import Path


class Page:
    """A 1-bit page, ink as 1, rows in memory order."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.stride = 4 * ((width + 31) // 32)
        self.bits = bytearray(self.stride * height)

    def set(self, x, y, ink=True):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = y * self.stride + x // 8
            mask = 0x80 >> (x % 8)
            self.bits[i] = self.bits[i] | mask if ink else self.bits[i] & ~mask

    def ink(self, x, y):
        return bool(self.bits[y * self.stride + x // 8] & (0x80 >> (x % 8)))

    def rect(self, x0, y0, x1, y1, ink=True):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, ink)

    def box_row(self, x, y, boxes=6, box_width=40, box_height=50, thickness=3, wall=3, slope=0.0):
        right = x + boxes * box_width + wall - 1
        for px in range(x, right + 1):
            dy = int((px - x) * slope)
            self.rect(px, y + dy, px, y + dy + thickness - 1)
            self.rect(px, y + dy + box_height, px, y + dy + box_height + thickness - 1)
        for i in range(boxes + 1):
            wx = x + i * box_width
            dy = int((wx - x) * slope)
            self.rect(wx, y + dy, wx + wall - 1, y + dy + box_height + thickness - 1)

    def stroke(self, x0, y0, x1, y1, width=2):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for s in range(steps + 1):
            x = x0 + (x1 - x0) * s // steps
            y = y0 + (y1 - y0) * s // steps
            self.rect(x, y, x + width - 1, y)

    def noise(self, rng, density):
        for y in range(self.height):
            for x in range(self.width):
                if rng.random() < density:
                    self.set(x, y)


def mono_dib(page, ink_is_zero=False, top_down=False, negative_width=False, clr_used=2,
             header_size=40):
    width = -page.width if negative_width else page.width
    height = -page.height if top_down else page.height
    header = struct.pack('<IiiHHIIiiII', header_size, width, height, 1, 1, 0,
                         len(page.bits), 0, 0, clr_used, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0]) if ink_is_zero else \
        bytes([255, 255, 255, 0, 0, 0, 0, 0])
    bits = bytes(b ^ 0xFF for b in page.bits) if ink_is_zero else bytes(page.bits)
    return header + palette + bits


def deep_dib(width, height, bits_per_pixel, rng, top_down=False):
    stride = ((width * bits_per_pixel + 31) // 32) * 4
    colours = 256 if bits_per_pixel == 8 else 0
    header = struct.pack('<IiiHHIIiiII', 40, width, -height if top_down else height, 1,
                         bits_per_pixel, 0, stride * height, 2835, 2835, colours, 0)
    palette = b''.join(bytes([i, i, i, 0]) for i in range(colours))
    rows = bytes(rng.randrange(256) for _ in range(stride * height))
    return header + palette + rows


def sample_pages(rng):
    pages = {}
    p = Page(400, 140)
    p.box_row(40, 40)
    pages['boxes'] = p
    for t in (1, 2, 4):
        p = Page(330, 120)
        p.box_row(20, 30, boxes=5, box_width=56, box_height=44, thickness=t, wall=t)
        pages[f'boxes_thickness{t}'] = p
    p = Page(400, 140)
    p.box_row(40, 40)
    p.stroke(60, 20, 66, 110, width=2)     # crosses both lines
    p.stroke(110, 45, 140, 95, width=3)    # inside a box
    p.stroke(170, 30, 175, 60, width=1)    # one pixel wide, through the top line
    pages['boxes_with_strokes'] = p
    p = Page(420, 160)
    p.box_row(30, 40, boxes=7, box_width=50, box_height=60, slope=0.02)
    pages['boxes_skewed'] = p
    p = Page(360, 260)
    p.box_row(20, 20, boxes=4, box_width=60, box_height=40)
    p.box_row(20, 130, boxes=8, box_width=30, box_height=35, thickness=2, wall=2)
    pages['two_rows'] = p
    p = Page(300, 80)
    p.rect(10, 20, 290, 22)
    for x in range(10, 290, 24):
        p.rect(x, 50, x + 15, 51)          # dashed line
    pages['lines'] = p
    p = Page(300, 120)
    p.box_row(10, 30, boxes=5, box_width=50, box_height=45)
    for x in range(10, 262, 50):
        p.rect(x + 10, 30, x + 40, 78)     # filled boxes
    pages['filled_boxes'] = p
    p = Page(200, 100)
    p.box_row(10, 20, boxes=3, box_width=50, box_height=40)
    p.noise(rng, 0.08)
    pages['boxes_in_noise'] = p
    p = Page(96, 64)
    p.noise(rng, 0.5)
    pages['noise'] = p
    pages['blank'] = Page(64, 64)
    p = Page(200, 70)
    p.box_row(0, 0, boxes=4, box_width=49, box_height=66, thickness=2)
    pages['boxes_at_the_border'] = p
    for w, h in ((1, 1), (1, 60), (60, 1), (31, 40), (32, 40), (33, 40), (8, 3)):
        p = Page(w, h)
        for y in range(h):
            for x in range(w):
                p.set(x, y, (x * 7 + y * 3) % 5 == 0)
        pages[f'size_{w}x{h}'] = p
    for w in (31, 32, 33):
        p = Page(w, 90)
        p.rect(0, 10, w - 1, 12)
        p.rect(0, 60, w - 1, 62)
        p.rect(0, 10, 2, 62)
        p.rect(w - 3, 10, w - 1, 62)
        pages[f'box_width{w}'] = p
    return pages


def write_osr_run(out, pages):
    for name, page in pages.items():
        (out / f'{name}.dib').write_bytes(mono_dib(page))
    boxes = pages['boxes']
    (out / 'boxes_black_first.dib').write_bytes(mono_dib(boxes, ink_is_zero=True))
    (out / 'boxes_top_down.dib').write_bytes(mono_dib(boxes, top_down=True))
    (out / 'boxes_negative_width.dib').write_bytes(mono_dib(boxes, negative_width=True))
    (out / 'empty_0x0.dib').write_bytes(mono_dib(Page(0, 0)))
    (out / 'width_0.dib').write_bytes(mono_dib(Page(0, 12)))
    (out / 'height_0.dib').write_bytes(mono_dib(Page(12, 0)))
    small = pages['size_33x40']
    (out / 'refused_clr_used_0.dib').write_bytes(mono_dib(small, clr_used=0))
    (out / 'refused_header_124.dib').write_bytes(mono_dib(small, header_size=124))
    (out / 'refused_short.dib').write_bytes(mono_dib(small)[:-1])


def describe(depth_code, width, height, extra, pattern):
    return bytes([0, depth_code, width - 1, height - 1]) + extra + pattern


def write_dib_convert(out, pages, rng):
    boxes = pages['boxes_with_strokes']
    (out / 'mono_boxes.desc').write_bytes(
        describe(0, 128, 100, bytes([0, 0, 0, 255, 255, 255]), bytes(boxes.bits[:2000])))
    (out / 'mono_odd.desc').write_bytes(
        describe(0, 33, 7, bytes([255, 255, 255, 0, 0, 0]), bytes([0x5A, 0xC3, 0x0F])))
    (out / 'grey.desc').write_bytes(describe(1, 31, 17, bytes([0]), bytes(range(0, 256, 3))))
    colours = bytes(rng.randrange(256) for _ in range(768))
    (out / 'palette.desc').write_bytes(describe(1, 40, 9, bytes([1]) + colours, bytes(range(256))))
    (out / 'rgb.desc').write_bytes(
        describe(2, 32, 9, b'', bytes([10, 200, 120, 127, 128, 127, 0, 0, 0, 255, 255, 255])))
    (out / 'rgb_1x1.desc').write_bytes(describe(2, 1, 1, b'', bytes([127, 127, 128])))
    for name in ('boxes', 'size_31x40', 'size_1x1'):
        (out / f'raw_{name}.dib').write_bytes(b'\x01' + mono_dib(pages[name]))
    (out / 'raw_black_first.dib').write_bytes(b'\x01' + mono_dib(pages['size_33x40'], ink_is_zero=True))
    (out / 'raw_grey.dib').write_bytes(b'\x01' + deep_dib(13, 5, 8, rng))
    (out / 'raw_rgb.dib').write_bytes(b'\x01' + deep_dib(7, 6, 24, rng))
    (out / 'raw_rgb_top_down.dib').write_bytes(b'\x01' + deep_dib(9, 4, 24, rng, top_down=True))


FORMAT_CODES = {'bmp': 1, 'gif': 2, 'jpeg': 3, 'png': 4, 'ico': 5, 'tiff': 6, 'tga': 7,
                'pcx': 8, 'wbmp': 9, 'jp2': 11, 'jpc': 12, 'pgx': 13, 'pnm': 14, 'ras': 15}


def hand_made_files(page):
    """Files written without Pillow: PNM, WBMP, Sun raster, PGX."""
    files = {}
    w, h = page.width, page.height
    row_bytes = (w + 7) // 8
    packed = b''.join(bytes(page.bits[y * page.stride:y * page.stride + row_bytes]) for y in range(h))
    files['p4.pbm'] = ('pnm', f'P4\n{w} {h}\n'.encode() + packed)
    ascii_rows = '\n'.join(' '.join('1' if page.ink(x, y) else '0' for x in range(w)) for y in range(h))
    files['p1.pbm'] = ('pnm', f'P1\n# seed\n{w} {h}\n{ascii_rows}\n'.encode())
    grey = bytes(0 if page.ink(x, y) else 255 for y in range(h) for x in range(w))
    files['p5.pgm'] = ('pnm', f'P5\n{w} {h}\n255\n'.encode() + grey)
    files['p6.ppm'] = ('pnm', f'P6\n{w} {h}\n255\n'.encode() + bytes(v for g in grey for v in (g, g // 2, 255 - g)))
    files['p2.pgm'] = ('pnm', f'P2\n{w} {h}\n15\n'.encode() + ' '.join(str(g // 17) for g in grey).encode() + b'\n')
    # WBMP: type 0, header 0, width and height as multi-byte integers, 1 = white.
    def mbi(v):
        out = [v & 0x7F]
        v >>= 7
        while v:
            out.insert(0, 0x80 | (v & 0x7F))
            v >>= 7
        return bytes(out)
    white_is_one = bytes(b ^ 0xFF for b in packed)
    files['seed.wbmp'] = ('wbmp', b'\x00\x00' + mbi(w) + mbi(h) + white_is_one)
    # Sun raster, 1 bit, rows padded to 16 bits, 1 = black.
    ras_row = ((w + 15) // 16) * 2
    ras_rows = b''.join(bytes(page.bits[y * page.stride:y * page.stride + row_bytes]) +
                        bytes(ras_row - row_bytes) for y in range(h))
    files['seed.ras'] = ('ras', struct.pack('>8I', 0x59a66a95, w, h, 1, len(ras_rows), 1, 0, 0) + ras_rows)
    # PGX: one grey component.
    files['seed.pgx'] = ('pgx', f'PG ML + 8 {w} {h}\n'.encode() + grey)
    return files


def pillow_files(page):
    """Files of the formats that Pillow writes; empty when Pillow is missing."""
    try:
        from PIL import Image
    except ImportError:
        return {}
    w, h = page.width, page.height
    mono = Image.new('1', (w, h), 1)
    for y in range(h):
        for x in range(w):
            if page.ink(x, y):
                mono.putpixel((x, y), 0)
    grey = mono.convert('L')
    rgb = Image.merge('RGB', (grey, grey.point(lambda v: v // 2), grey.point(lambda v: 255 - v)))
    palette = rgb.convert('P', palette=Image.ADAPTIVE, colors=16)
    rgba = rgb.convert('RGBA')
    jobs = [
        ('mono.bmp', 'bmp', mono, 'BMP', {}), ('grey.bmp', 'bmp', grey, 'BMP', {}),
        ('rgb.bmp', 'bmp', rgb, 'BMP', {}), ('mono.png', 'png', mono, 'PNG', {}),
        ('grey.png', 'png', grey, 'PNG', {}), ('palette.png', 'png', palette, 'PNG', {}),
        ('rgba.png', 'png', rgba, 'PNG', {}), ('mono.gif', 'gif', mono, 'GIF', {}),
        ('palette.gif', 'gif', palette, 'GIF', {}), ('grey.jpg', 'jpeg', grey, 'JPEG', {}),
        ('rgb.jpg', 'jpeg', rgb, 'JPEG', {'quality': 60}), ('rgb.ico', 'ico', rgba.crop((0, 0, 32, 32)), 'ICO', {}),
        ('mono.tif', 'tiff', mono, 'TIFF', {}), ('g4.tif', 'tiff', mono, 'TIFF', {'compression': 'group4'}),
        ('lzw.tif', 'tiff', rgb, 'TIFF', {'compression': 'tiff_lzw'}), ('rgb.tga', 'tga', rgb, 'TGA', {}),
        ('rle.tga', 'tga', grey, 'TGA', {'compression': 'tga_rle'}), ('mono.pcx', 'pcx', mono, 'PCX', {}),
        ('rgb.pcx', 'pcx', rgb, 'PCX', {}), ('grey.jp2', 'jp2', grey, 'JPEG2000', {}),
        ('grey.j2k', 'jpc', grey, 'JPEG2000', {'no_jp2': True}),
    ]
    files = {}
    for name, kind, image, fmt, options in jobs:
        buffer = io.BytesIO()
        try:
            image.save(buffer, fmt, **options)
        except (OSError, KeyError, ValueError):
            continue  # this Pillow cannot write the format
        files[name] = (kind, buffer.getvalue())
    return files


def write_image_load(out, pages):
    page = Page(48, 40)
    page.box_row(2, 4, boxes=3, box_width=14, box_height=30, thickness=2, wall=2)
    page.stroke(8, 0, 12, 39, width=2)
    files = hand_made_files(page)
    files.update(pillow_files(page))
    for name, (kind, data) in files.items():
        (out / name).write_bytes(bytes([FORMAT_CODES[kind]]) + data)
        # The same file behind "detect from the content".
        (out / f'detect_{name}').write_bytes(b'\x00' + data)
    (out / 'osr_dib.bmp').write_bytes(
        b'\x01BM' + struct.pack('<IHHI', 14 + len(mono_dib(pages['boxes'])), 0, 0, 62) + mono_dib(pages['boxes']))


def pdf_file(pages):
    """A PDF of `pages`, each (content, resources, objects): `objects` are the
    bodies of the page's own objects, referred to in content and resources
    as {0}, {1}, ... (their numbers are filled in)."""
    bodies = [b'', b'']  # 1: catalog, 2: page tree
    kids = []
    for content, resources, objects in pages:
        first = len(bodies) + 1
        numbers = [first + i for i in range(len(objects))]
        bodies.extend(objects)
        refs = [b'%d 0 R' % n for n in numbers]
        content_no = len(bodies) + 1
        bodies.append(b'<< /Length %d >>\nstream\n' % len(content) + content + b'\nendstream')
        resources = resources.format(*[r.decode() for r in refs]).encode()
        kids.append(len(bodies) + 1)
        bodies.append(b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources ' +
                      resources + b' /Contents %d 0 R >>' % content_no)
    bodies[0] = b'<< /Type /Catalog /Pages 2 0 R >>'
    bodies[1] = (b'<< /Type /Pages /Count %d /Kids [' % len(kids) +
                 b' '.join(b'%d 0 R' % k for k in kids) + b'] >>')
    out = bytearray(b'%PDF-1.5\n')
    offsets = []
    for number, body in enumerate(bodies, 1):
        offsets.append(len(out))
        out += b'%d 0 obj\n' % number + body + b'\nendobj\n'
    xref = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(bodies) + 1)
    for offset in offsets:
        out += b'%010d 00000 n \n' % offset
    out += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(bodies) + 1, xref)
    return bytes(out)


def image_object(page, extra, data):
    return (b'<< /Type /XObject /Subtype /Image /Width %d /Height %d ' % (page.width, page.height) +
            extra + b' /Length %d >>\nstream\n' % len(data) + data + b'\nendstream')


def write_pdf_load(out):
    import zlib
    page = Page(48, 40)
    page.box_row(2, 4, boxes=3, box_width=14, box_height=30, thickness=2, wall=2)
    page.stroke(8, 0, 12, 39, width=2)
    row_bytes = (page.width + 7) // 8
    white_is_one = b''.join(bytes(~page.bits[y * page.stride + i] & 0xff for i in range(row_bytes))
                            for y in range(page.height))
    grey = bytes(0 if page.ink(x, y) else 255 for y in range(page.height) for x in range(page.width))
    draw = b'q 200 0 0 100 0 0 cm /Im1 Do Q'
    res = '<< /XObject << /Im1 {0} >> >>'
    scans = {
        'bits.pdf': image_object(page, b'/ColorSpace /DeviceGray /BitsPerComponent 1', white_is_one),
        'flate_grey.pdf': image_object(page, b'/ColorSpace /DeviceGray /BitsPerComponent 8 '
                                       b'/Filter /FlateDecode', zlib.compress(grey)),
        'indexed.pdf': image_object(page, b'/ColorSpace [/Indexed /DeviceRGB 1 <ff00ff000080>] '
                                    b'/BitsPerComponent 1 /Decode [0 1]', white_is_one),
        'mask.pdf': image_object(page, b'/ImageMask true /Decode [1 0]',
                                 bytes(~b & 0xff for b in white_is_one)),
    }
    files = {name: pdf_file([(draw, res, [obj])]) for name, obj in scans.items()}
    text = draw + b' BT 3 Tr /F1 9 Tf 10 10 Td (Text) Tj ET'
    font = '<< /XObject << /Im1 {0} >> /Font << /F1 {1} >> >>'
    files['text_layer.pdf'] = pdf_file(
        [(text, font, [scans['bits.pdf'], b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'])])
    vector = b'2 w 10 20 m 190 20 l S 10 50 m 190 50 l S 10 20 m 10 50 l S 60 20 m 60 50 l S'
    files['vector.pdf'] = pdf_file([(vector, '<< >>', [])])
    files['pages.pdf'] = pdf_file([(draw, res, [scans['flate_grey.pdf']]), (vector, '<< >>', []),
                                   (draw, res, [scans['mask.pdf']])])
    for name, data in files.items():
        (out / name).write_bytes(data)


def write_g4_decode(out):
    """G4 strips behind the 2-byte width (less 1) and the height byte (less 1)
    that the target reads: white pages, each row one V0 code over a white
    reference row, ended by EOFB or cut before it."""
    eofb = '000000000001' * 2
    for width, height, end in ((8, 1, eofb), (100, 8, eofb), (1728, 40, eofb), (33, 5, '')):
        bits = '1' * height + end
        bits += '0' * (-len(bits) % 8)
        strip = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
        (out / f'white_{width}x{height}.g4').write_bytes(
            struct.pack('<H', width - 1) + bytes([height - 1]) + strip)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = Path(sys.argv[1])
    rng = random.Random(20261217)
    pages = sample_pages(rng)
    for target, writer in (('osr_run_fuzzer', lambda d: write_osr_run(d, pages)),
                           ('dib_convert_fuzzer', lambda d: write_dib_convert(d, pages, rng)),
                           ('image_load_fuzzer', lambda d: write_image_load(d, pages)),
                           ('pdf_load_fuzzer', write_pdf_load),
                           ('g4_decode_fuzzer', write_g4_decode)):
        directory = root / target
        directory.mkdir(parents=True, exist_ok=True)
        writer(directory)
        print(f'{target}: {len(list(directory.iterdir()))} seeds')


if __name__ == '__main__':
    main()
