# SPDX-License-Identifier: Apache-2.0
"""Reads the page images of a PDF written by the package back, for checking
what was written: objects parsed from the file itself, pages taken in the
order of the page tree, each page's CCITT G4 image decoded with Pillow."""

import io
import re
import struct

import numpy as np

_DELIMITERS = b"()<>[]{}/%"
_WHITESPACE = b" \t\r\n\f\0"


class _Ref:
    def __init__(self, number):
        self.number = number


class _Name(str):
    pass


class _Parser:
    def __init__(self, data, at=0):
        self.data = data
        self.at = at

    def _skip_space(self):
        while self.at < len(self.data):
            byte = self.data[self.at:self.at + 1]
            if byte in _WHITESPACE and byte:
                self.at += 1
            elif byte == b"%":
                while self.at < len(self.data) and self.data[self.at:self.at + 1] not in b"\r\n":
                    self.at += 1
            else:
                return

    def _token(self):
        start = self.at
        while self.at < len(self.data):
            byte = self.data[self.at:self.at + 1]
            if byte in _WHITESPACE or byte in _DELIMITERS:
                break
            self.at += 1
        return self.data[start:self.at]

    def _string(self):
        depth, out = 1, bytearray()
        self.at += 1
        while depth:
            byte = self.data[self.at]
            self.at += 1
            if byte == 0x5C:  # backslash: keep the escaped byte as it is
                out.append(self.data[self.at])
                self.at += 1
                continue
            depth += byte == 0x28
            depth -= byte == 0x29
            if depth:
                out.append(byte)
        return bytes(out)

    def value(self):
        self._skip_space()
        head = self.data[self.at:self.at + 2]
        if head == b"<<":
            self.at += 2
            entries = {}
            while True:
                self._skip_space()
                if self.data[self.at:self.at + 2] == b">>":
                    self.at += 2
                    return entries
                key = self.value()
                entries[key] = self.value()
        if head[:1] == b"<":
            end = self.data.index(b">", self.at)
            text = self.data[self.at + 1:end]
            self.at = end + 1
            return bytes.fromhex(text.decode("ascii"))
        if head[:1] == b"[":
            self.at += 1
            items = []
            while True:
                self._skip_space()
                if self.data[self.at:self.at + 1] == b"]":
                    self.at += 1
                    return items
                items.append(self.value())
        if head[:1] == b"(":
            return self._string()
        if head[:1] == b"/":
            self.at += 1
            return _Name(self._token().decode("latin-1"))
        token = self._token()
        if re.fullmatch(rb"[+-]?\d+", token):
            # "N G R" is a reference.
            after = re.compile(rb"\s+(\d+)\s+R(?![^\s/<>\[\]()])").match(self.data, self.at)
            if after:
                self.at = after.end()
                return _Ref(int(token))
            return int(token)
        if re.fullmatch(rb"[+-]?\d*\.\d*", token):
            return float(token)
        return {b"true": True, b"false": False, b"null": None}[token]


class Pdf:
    """The objects of an unencrypted PDF without object streams."""

    def __init__(self, data):
        self.objects = {}
        header = re.compile(rb"(\d+)\s+(\d+)\s+obj\b")
        at = 0
        while True:
            found = header.search(data, at)
            if not found:
                break
            parser = _Parser(data, found.end())
            value = parser.value()
            parser._skip_space()
            if data.startswith(b"stream", parser.at):
                start = parser.at + len(b"stream")
                start += 2 if data[start:start + 2] == b"\r\n" else 1
                length = value["Length"]
                if isinstance(length, _Ref):  # a length written after its stream
                    length = int(re.search(rb"\b%d\s+0\s+obj\s+(\d+)" % length.number,
                                           data).group(1))
                value = (value, data[start:start + length])
                parser.at = start + length
            self.objects[int(found.group(1))] = value
            at = parser.at
        trailer = data.rindex(b"trailer")
        self.trailer = _Parser(data, trailer + len(b"trailer")).value()

    def resolve(self, value):
        while isinstance(value, _Ref):
            value = self.objects[value.number]
        return value

    def pages(self):
        """Page dictionaries in the order of the page tree."""
        found = []

        def walk(node):
            node = self.resolve(node)
            if node.get("Type") == "Pages":
                for kid in node["Kids"]:
                    walk(kid)
            else:
                found.append(node)

        walk(self.resolve(self.trailer["Root"])["Pages"])
        return found


def _g4_as_tiff(data, width, height):
    """A one-strip TIFF holding G4 data coded with black runs as black."""
    entries = [(256, 4, width), (257, 4, height), (258, 3, 1), (259, 3, 4), (262, 3, 0),
               (273, 4, 0), (277, 3, 1), (278, 4, height), (279, 4, len(data))]
    offset = 8 + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        value = offset if tag == 273 else value
        packed = struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value)
        ifd += struct.pack("<HHI", tag, kind, 1) + packed
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + data


def read_pages(path):
    """The page images of the PDF at `path` as boolean arrays, True for ink.
    Each page's first image must be CCITT G4 with black runs painting black,
    as the package writes them."""
    from PIL import Image

    pdf = Pdf(open(path, "rb").read())
    images = []
    for page in pdf.pages():
        xobjects = pdf.resolve(pdf.resolve(page["Resources"])["XObject"])
        info, data = pdf.resolve(next(iter(xobjects.values())))
        parameters = pdf.resolve(info["DecodeParms"])
        assert info["Filter"] == "CCITTFaxDecode" and parameters["K"] == -1, info
        assert not parameters.get("BlackIs1", False) and "Decode" not in info, info
        tiff = _g4_as_tiff(data, info["Width"], info["Height"])
        with Image.open(io.BytesIO(tiff)) as image:
            images.append(np.asarray(image.convert("L")) < 128)
    return images
