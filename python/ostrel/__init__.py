# SPDX-License-Identifier: Apache-2.0
"""Removes the printed frames of character boxes from black-and-white pages.

Forms are full of rows of boxes with one handwritten character in each; OCR
reads those characters far better once the frames are gone. Ostrel finds the
rows of boxes, erases their lines and walls, and keeps the pixels of the
strokes that cross them.

Images are 2-D numpy arrays, ``bool`` (True is ink) or ``uint8`` (a value
below 128 is ink: dark on light, as on a scanned page), or Pillow images in
mode "1" or "L". The functions release the interpreter lock while the removal
runs, so several threads clean pages at once.

Every function takes ``mode``: ``"enhanced"`` (the default) or ``"classic"``.
The classic rules are those of the library's C functions, bit for bit; the
enhanced ones also find rows with dashed, faded, broken, dotted or double
lines, walls that drift on skewed pages, rows stacked on a shared line and
rows of small boxes, keep strokes that cross a wall, and leave tables, ruled
grids and underlined fields alone. Measured on generated pages (boxF1: the
harmonic mean of the frame ink removed and the handwriting kept):

==========================================  =========  =========
set                                         classic    enhanced
==========================================  =========  =========
dev, 30 pages: boxF1                        84.1       97.1
dev: handwriting kept                       94.1 %     97.9 %
rows bounded by double lines: boxF1         78.2       95.4
lines of 5-12 px: boxF1                     93.0       96.9
tables, grids, fields, text: ink erased     13.7 %     0.0 %
==========================================  =========  =========

The page is handed to the engine bottom row first, as the packed image that
the ``ostrel`` command-line tool and the demo program build, so the results are
the same as theirs, bit for bit.
"""

from __future__ import annotations

import errno
import os
import secrets
import stat
import sys
from dataclasses import dataclass
from typing import Any, List, Tuple

import numpy as np

from . import _ostrel

__all__ = [
    "BoxRow",
    "Cell",
    "CellImage",
    "FileError",
    "MissingFileError",
    "Wall",
    "cells",
    "detect",
    "remove_boxes",
    "remove_boxes_file",
    "remove_boxes_with_rows",
]
__version__ = "1.0.0"

#: The optional libraries of this build's image layer, each True when built
#: in: ``qpdf`` (PDF files, Apache-2.0), ``poppler`` (PDF pages without a
#: scan image rendered, GPL-2.0-or-later), ``jbig2dec`` (JBIG2 scans,
#: AGPL-3.0-or-later) and ``libemf2svg`` (EMF files, GPL-2.0). Empty without
#: the image layer. Ostrel itself is under the Apache License 2.0.
BUILD_PARTS: "dict[str, bool]" = dict(_ostrel.BUILD_PARTS)


@dataclass(frozen=True)
class Wall:
    """A wall of a row of boxes: the vertical stroke between two boxes.

    ``first_x`` and ``last_x`` are its outer columns (pixels, inclusive),
    ``length`` the mean length of its stroke in rows and ``columns`` its width
    (``last_x - first_x + 1``).
    """

    first_x: int
    last_x: int
    length: int
    columns: int


@dataclass(frozen=True)
class Cell:
    """One box of a row: its inside, between two walls and the two lines.

    - ``index``: its place in the row, 0 for the leftmost box.
    - ``field``: the field of the row it belongs to, 0 first; fields are
      parted by a gap or a separator, as in date and phone rows.
    - ``corners``: the inside's corner pixels, top-left, top-right,
      bottom-right, bottom-left (the lines of a skewed page slope).
    - ``left``, ``top``, ``right``, ``bottom``: the rectangle that bounds
      the corners, inclusive.
    - ``inferred``: the box was placed from the row's pitch where its lines
      go on (walls missed), not between two walls found.
    """

    index: int
    field: int
    corners: Tuple[Tuple[int, int], ...]
    left: int
    top: int
    right: int
    bottom: int
    inferred: bool


@dataclass(frozen=True)
class BoxRow:
    """A row of boxes that was found (and erased), in the page's coordinates.

    Row 0 is the top row of the page; x grows to the right.

    - ``left_x``, ``right_x``: the outer columns of the first and last wall.
    - ``left_y``: at the left end, the row just below the ink of the frame's
      lower line.
    - ``right_y``: at the right end, the row just below the ink of the frame's
      upper line.
    - ``height``: the rows the frame spans, from ``left_y`` up to the top row
      of the upper line's ink at the right end, inclusive.
    - ``angle``: the slope of the lines in degrees, positive when they descend
      to the right.
    - ``walls``: the walls, left to right.
    - ``cells``: the boxes, left to right (:class:`Cell`).
    - ``page``: the page of the file the row is on, from 1
      (:func:`remove_boxes_file` on a multi-page file; 1 elsewhere).

    These are the numbers of the command-line tool's report (``leftX``,
    ``leftY``, ``rightX``, ``rightY``, ``height``, ``angle``; ``walls`` are its
    ``ticksDown``).
    """

    left_x: int
    left_y: int
    right_x: int
    right_y: int
    height: int
    angle: float
    walls: Tuple[Wall, ...]
    page: int = 1
    cells: Tuple[Cell, ...] = ()


@dataclass(frozen=True)
class CellImage:
    """A box of a page with its cleaned content, as :func:`cells` returns it.

    - ``row``: the row's place in the list of :func:`detect`; ``cell`` the
      box itself (:class:`Cell`).
    - ``image``: the cleaned pixels of the box's bounding rectangle, a 2-D
      ``bool`` array (True is ink).
    - ``ink``: its ink pixels; ``empty``: fewer than 1 % of its pixels are
      ink (specks, the last pixels of erased lines).
    - ``square``: with ``size``, the ink centred and scaled, keeping its
      proportions, into a ``size`` x ``size`` ``bool`` array, its longer side
      filling ``size - 2 * (size // 7)`` pixels (20 of 28, as in the common
      digit sets); None without ``size``.
    """

    row: int
    cell: Cell
    image: Any
    ink: int
    empty: bool
    square: Any = None


class FileError(OSError):
    """A file that cannot be processed, whatever the reason.

    :func:`remove_boxes_file` raises it (or its subclass
    :class:`MissingFileError`) for every failure that comes from a file
    rather than from the call: an input that is missing, a directory, a
    symbolic-link loop, not a regular file, unreadable, corrupt, in an
    unknown format or too large (also when its pixels would not fit in
    memory), and an output that cannot be written. ``filename`` names the
    file; ``errno`` and ``strerror`` are set when the system gave the
    reason, else ``errno`` is None and ``strerror`` is the reason.

    It is an OSError, so ``except OSError`` catches it as before.
    """

    def __str__(self) -> str:
        if self.errno is None and self.filename is not None:
            return f"{os.fsdecode(self.filename)}: {self.strerror}"
        return super().__str__()


class MissingFileError(FileError, FileNotFoundError):
    """The input file does not exist (a :class:`FileError` and a FileNotFoundError)."""


def _rows(raw: List[tuple], pages: "List[int] | None" = None) -> List[BoxRow]:
    pages = pages if pages is not None else [1] * len(raw)
    return [
        BoxRow(lx, ly, rx, ry, h, a, tuple(Wall(*w) for w in walls), page,
               tuple(Cell(i, f, tuple(tuple(p) for p in corners), l, t, r, b, inferred)
                     for i, f, corners, l, t, r, b, inferred in boxes))
        for (lx, ly, rx, ry, h, a, walls, boxes), page in zip(raw, pages)
    ]


def _pillow_image_class() -> Any:
    # Only a caller that already imported Pillow can hand us a Pillow image.
    module = sys.modules.get("PIL.Image")
    return getattr(module, "Image", None) if module is not None else None


def _is_pillow_image(image: Any) -> bool:
    image_class = _pillow_image_class()
    return image_class is not None and isinstance(image, image_class)


def _pillow_to_array(image: Any) -> np.ndarray:
    if image.mode == "1":
        # Pillow's mode "1" reads as True for white; the engine wants ink.
        return ~np.asarray(image)
    if image.mode == "L":
        return np.asarray(image)
    raise ValueError(
        f'expected a Pillow image in mode "1" or "L", got mode "{image.mode}"; '
        'convert it first, e.g. image.convert("L")'
    )


def _array_to_pillow(result: np.ndarray, like: Any) -> Any:
    from PIL import Image

    if like.mode == "1":
        cleaned = Image.fromarray(~result)
    else:
        cleaned = Image.fromarray(result, mode="L")
    cleaned.info.update(like.info)
    return cleaned


def _check_array(image: Any) -> None:
    if not isinstance(image, np.ndarray):
        raise TypeError(
            "expected a 2-D numpy array (bool or uint8) or a Pillow image in mode "
            f'"1" or "L", got {type(image).__name__}'
        )


_MODES = ("classic", "enhanced")
_BINARIZATIONS = ("otsu", "sauvola", "nearest")


def _check_mode(mode: str) -> None:
    if mode not in _MODES:
        raise ValueError(f'mode must be "classic" or "enhanced", got {mode!r}')


def remove_boxes(image: Any, mode: str = "enhanced") -> Any:
    """Returns a copy of ``image`` with the rows of character boxes removed.

    ``image`` is a 2-D numpy array (height, width) of dtype ``bool``, where
    True is ink, or ``uint8``, where a value below 128 is ink and 128 or more
    is paper; any memory layout (slices, transposes) is accepted. The result
    is a new C-ordered array of the same shape and dtype. In a ``uint8``
    result every pixel keeps its input value except the erased ones, which
    become 255.

    A Pillow image in mode "1" (black is ink) or "L" (as ``uint8`` above)
    gives a new Pillow image of the same mode and size, with the same
    ``info`` (such as the resolution).

    Raises TypeError for another type or dtype, ValueError for an array that
    is not 2-D, is empty or is too large (more than 2**31 - 1 bytes at one bit
    per pixel), for a Pillow image in another mode, or for a ``mode`` other
    than "classic" and "enhanced"; MemoryError when the removal runs out of
    memory.

    ``mode`` chooses the rules: "enhanced" (the default) or "classic" (those
    of the library's C functions, bit for bit); see the module's description.
    """
    _check_mode(mode)
    if _is_pillow_image(image):
        return _array_to_pillow(_ostrel.remove_boxes(_pillow_to_array(image), mode), image)
    _check_array(image)
    return _ostrel.remove_boxes(image, mode)


def detect(image: Any, mode: str = "enhanced") -> List[BoxRow]:
    """Returns the rows of boxes that :func:`remove_boxes` would erase.

    Takes the same images and ``mode`` as :func:`remove_boxes` and raises the
    same errors.
    The rows come in the order the engine found them, which works from the
    page's bottom row up; see :class:`BoxRow` for their coordinates.
    """
    _check_mode(mode)
    if _is_pillow_image(image):
        return _rows(_ostrel.detect(_pillow_to_array(image), mode))
    _check_array(image)
    return _rows(_ostrel.detect(image, mode))


def remove_boxes_with_rows(image: Any, mode: str = "enhanced") -> Tuple[Any, List[BoxRow]]:
    """Runs one removal and returns both ``remove_boxes(image, mode)`` and ``detect(image, mode)``."""
    _check_mode(mode)
    if _is_pillow_image(image):
        cleaned, raw = _ostrel.remove_boxes_with_rows(_pillow_to_array(image), mode)
        return _array_to_pillow(cleaned, image), _rows(raw)
    _check_array(image)
    cleaned, raw = _ostrel.remove_boxes_with_rows(image, mode)
    return cleaned, _rows(raw)


def _square(ink: Any, size: int) -> Any:
    """The ink of a box centred and scaled into a square (see :class:`CellImage`)."""
    square = np.zeros((size, size), dtype=bool)
    ys, xs = np.nonzero(ink)
    if len(xs) == 0:
        return square
    top, left = ys.min(), xs.min()
    ink = ink[top:ys.max() + 1, left:xs.max() + 1]
    height, width = ink.shape
    scale = (size - 2 * (size // 7)) / max(width, height)
    offset_x = (size - width * scale) / 2
    offset_y = (size - height * scale) / 2
    # Four by four samples of the box under each pixel of the square; a
    # pixel is ink when a quarter of them are.
    samples = 4
    steps = (np.arange(samples) + 0.5) / samples
    sx = ((np.arange(size)[:, None] + steps[None, :]).ravel() - offset_x) / scale
    sy = ((np.arange(size)[:, None] + steps[None, :]).ravel() - offset_y) / scale
    inside_x = (sx >= 0) & (sx < width)
    inside_y = (sy >= 0) & (sy < height)
    cols = np.clip(sx, 0, width - 1).astype(np.int64)
    rows = np.clip(sy, 0, height - 1).astype(np.int64)
    hits = ink[rows[:, None], cols[None, :]] & inside_y[:, None] & inside_x[None, :]
    counts = hits.reshape(size, samples, size, samples).sum(axis=(1, 3))
    return counts * 4 >= samples * samples


def cells(image: Any, size: "int | None" = None, mode: str = "enhanced") -> List[CellImage]:
    """Removes the boxes and returns every box found with its cleaned content.

    Takes the same images and ``mode`` as :func:`remove_boxes` and raises the
    same errors. The boxes come row by row in the order of :func:`detect`,
    each row's boxes left to right. With ``size`` (8 or more), each also
    carries its content centred and scaled into a square of that many
    pixels, ready for a classifier of character images (28 for the common
    digit sets); see :class:`CellImage`.
    """
    if size is not None and (not isinstance(size, int) or isinstance(size, bool) or size < 8):
        raise ValueError(f"size must be an int of 8 or more, got {size!r}")
    if _is_pillow_image(image):
        image = _pillow_to_array(image)
    cleaned, rows = remove_boxes_with_rows(image, mode)
    ink = cleaned if cleaned.dtype == np.bool_ else cleaned < 128
    height, width = ink.shape
    found = []
    for r, row in enumerate(rows):
        for cell in row.cells:
            crop = np.zeros((cell.bottom - cell.top + 1, cell.right - cell.left + 1), dtype=bool)
            y0, y1 = max(cell.top, 0), min(cell.bottom + 1, height)
            x0, x1 = max(cell.left, 0), min(cell.right + 1, width)
            if y1 > y0 and x1 > x0:
                crop[y0 - cell.top:y1 - cell.top, x0 - cell.left:x1 - cell.left] = ink[y0:y1, x0:x1]
            count = int(crop.sum())
            found.append(CellImage(r, cell, crop, count, count * 100 < crop.size,
                                   _square(crop, size) if size else None))
    return found


def _system_error(error: OSError, filename: Any) -> FileError:
    kind = MissingFileError if error.errno == errno.ENOENT else FileError
    return kind(error.errno, error.strerror or str(error), filename)


_NOT_REGULAR = [
    (stat.S_ISFIFO, "it is a FIFO (named pipe), not a regular file"),
    (stat.S_ISCHR, "it is a character device, not a regular file"),
    (stat.S_ISBLK, "it is a block device, not a regular file"),
    (stat.S_ISSOCK, "it is a socket, not a regular file"),
]


def _check_input(path: Any, name: Any) -> None:
    """Raises FileError (naming the file `name`) for an input that is not a
    readable regular file: reading a FIFO or a device could block or never end."""
    try:
        info = os.stat(path)  # ELOOP for a symbolic-link loop, ENOENT when missing
    except OSError as error:
        raise _system_error(error, name) from None
    if stat.S_ISDIR(info.st_mode):
        raise FileError(errno.EISDIR, "it is a directory, not an image file", name)
    for test, text in _NOT_REGULAR:
        if test(info.st_mode):
            raise FileError(errno.EINVAL, text, name)
    if not os.access(path, os.R_OK):
        raise FileError(errno.EACCES, os.strerror(errno.EACCES), name)


def _same_file(a: Any, b: Any) -> bool:
    try:
        return os.path.samefile(a, b)
    except OSError:
        return os.path.realpath(a) == os.path.realpath(b)


_OUTPUT_KINDS = "an output must be a regular file, a FIFO or a character device"


def _output_target(out: bytes, name: Any) -> Tuple[bytes, bool]:
    """Where the bytes for ``out`` go, and whether they are written through.

    A symbolic link is followed to the file it names (which need not exist
    yet); a FIFO, a character device or the file standard output is open on
    is written through; a directory, a block device or a socket is refused.
    """
    try:
        info = os.stat(out)
    except FileNotFoundError:
        target = os.path.realpath(out)  # follows links whose target is missing too
        if not os.path.isdir(os.path.dirname(target)):
            raise FileError(errno.ENOENT, "the output folder does not exist", name) from None
        return target, False
    except OSError as error:
        raise _system_error(error, name) from None
    if stat.S_ISDIR(info.st_mode):
        raise FileError(errno.EISDIR, f"it is a directory; {_OUTPUT_KINDS}", name)
    if stat.S_ISBLK(info.st_mode) or stat.S_ISSOCK(info.st_mode):
        kind = "a block device" if stat.S_ISBLK(info.st_mode) else "a socket"
        raise FileError(errno.EINVAL, f"it is {kind}; {_OUTPUT_KINDS}", name)
    if stat.S_ISFIFO(info.st_mode) or stat.S_ISCHR(info.st_mode):
        return out, True
    try:
        standard_output = os.fstat(1)
        if (standard_output.st_dev, standard_output.st_ino) == (info.st_dev, info.st_ino):
            return out, True
    except OSError:
        pass
    return os.path.realpath(out), False


def _remove_into(path: Any, path_name: Any, out: bytes, written: bytes, accept_partial: bool,
                 mode: str, binarize: str) -> Any:
    try:
        return _ostrel.remove_boxes_file(os.fsencode(path), out, written, bool(accept_partial),
                                         mode, binarize)
    except MemoryError:
        raise FileError(errno.ENOMEM, "not enough memory for the image", path_name) from None


def _raise_on_failure(result: Any, path_name: Any, out_name: Any) -> None:
    if isinstance(result[0], bool):
        output_failed, reason = result
        raise FileError(None, reason, out_name if output_failed else path_name)


def remove_boxes_file(path: "os.PathLike[Any] | str | bytes",
                      out: "os.PathLike[Any] | str | bytes",
                      mode: str = "enhanced", *,
                      accept_partial: bool = False,
                      binarize: str = "otsu") -> List[BoxRow]:
    """Removes the boxes from the image file ``path`` and writes the result to ``out``.

    Reads every format of the image layer (TIFF, PNG, BMP, PNM, JPEG, GIF
    and more) and every page of a multi-page TIFF or a PDF, as the
    command-line tool does; several pages need a .tif, .tiff or .pdf ``out``.
    A colour or grey page is first reduced to 1 bit as ``binarize`` says:
    ``"otsu"`` (the default) takes Otsu's threshold for the page, from its
    histogram; ``"sauvola"`` a local threshold, for unevenly lit scans;
    ``"nearest"`` makes a pixel ink when its red + green + blue is at most
    382 (a fixed mid-grey cut, which loses light pen and blackens shaded
    paper). Writes 1-bit pages in the format
    of ``out``'s extension: .tif or .tiff (CCITT G4), .png, .pbm or .pnm,
    .bmp, or .pdf. A PDF read and written as .pdf keeps everything but its
    scan images, which are replaced by the cleaned ones (pages without a
    single scan image are rendered at 300 dpi and become image-only pages).
    This is the path the command-line tool takes, so the pixels are the same
    as its.
    Paths may be str, bytes or path-like; bytes are used as they are.

    ``out`` is written under a temporary name in its folder
    (``.NAME.ostrel-tmp-PID-XXXXXX``) and then renamed, so it is either
    complete or left as it was, even when the process is killed midway; a
    retried call simply writes it again. A symbolic link ``out`` is followed
    and the file it names replaced; a FIFO, a character device or the file
    standard output is open on (``/dev/stdout``) is written through, as it
    is; a directory, a block device or a socket is refused.

    A page that does not decode whole (the file is cut short, or its data is
    damaged) is an error by default; with ``accept_partial=True`` it is kept,
    the rows that could not be decoded white, where the format tells which
    rows are good.

    ``mode`` chooses the rules as in :func:`remove_boxes`.

    Returns the rows of boxes erased, as :func:`detect` does, with the page
    of each row in ``BoxRow.page``.

    Raises ValueError for an unknown output extension or when ``out`` is
    ``path`` itself; :class:`FileError` (an OSError, with ``filename`` and,
    where the system gave one, ``errno``) for every file that cannot be
    processed; RuntimeError when the module was built without the image
    layer.
    """
    path_name, out_name = path, out  # as given, for the exceptions' filename
    path, out = os.fspath(path), os.fspath(out)
    _check_mode(mode)
    if binarize not in _BINARIZATIONS:
        raise ValueError(f'binarize must be "otsu", "sauvola" or "nearest", got {binarize!r}')
    if not hasattr(_ostrel, "remove_boxes_file"):
        raise RuntimeError(
            "this build of ostrel has no image layer (imagekit); "
            "load the image yourself and use remove_boxes"
        )
    out_bytes = os.fsencode(out)
    if not _ostrel.is_writable_extension(out_bytes):
        raise ValueError(f"{os.fsdecode(out)}: cannot tell the output format from the extension "
                         "(use .tif, .tiff, .png, .pbm, .pnm, .bmp or .pdf)")
    _check_input(path, path_name)
    if _same_file(path, out):
        raise ValueError(f"{os.fsdecode(out)}: the output would replace the input")
    target, write_through = _output_target(out_bytes, out_name)
    if write_through:
        # A FIFO, a device or standard output: written as it is, never renamed over.
        result = _remove_into(path, path_name, out_bytes, target, accept_partial, mode, binarize)
        _raise_on_failure(result, path_name, out_name)
        rows, pages = result
        return _rows(rows, pages)
    # Written under a recognisable temporary name beside the target and
    # renamed, so the target is either complete or untouched.
    # A name near the longest a folder takes is shortened in the temporary name.
    folder, name = os.path.split(target)
    tail = b".ostrel-tmp-%d-%s" % (os.getpid(), secrets.token_hex(3).encode())
    temporary = os.path.join(folder, b".%s%s" % (name[:255 - 1 - len(tail)], tail))
    try:
        result = _remove_into(path, path_name, out_bytes, temporary, accept_partial, mode,
                              binarize)
        _raise_on_failure(result, path_name, out_name)
        try:
            os.replace(temporary, target)
        except OSError as error:
            raise _system_error(error, out_name) from None
    finally:
        if os.path.lexists(temporary):
            os.remove(temporary)
    rows, pages = result
    return _rows(rows, pages)
