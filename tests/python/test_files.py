# SPDX-License-Identifier: Apache-2.0
"""remove_boxes_file as users meet it: every page of a multi-page file, one
exception family for files that cannot be processed (with errno and
filename), bytes paths, and an output that would replace its input."""

import dataclasses
import errno
import json
import os
import stat
import subprocess

import numpy as np
import pytest
from PIL import Image

import forms
import ostrel

pytestmark = pytest.mark.skipif(not ostrel._ostrel.HAS_IMAGE_LAYER,
                                reason="built without the image layer")


def save_tiff(path, pages):
    images = [Image.fromarray(~page) for page in pages]  # mode "1": white is True
    images[0].save(path, save_all=True, append_images=images[1:], compression="group4")


def read_tiff(path):
    pages = []
    with Image.open(path) as image:
        for index in range(image.n_frames):
            image.seek(index)
            pages.append(np.asarray(image.convert("L")) < 128)
    return pages


def test_every_page_of_a_multi_page_file(tmp_path):
    pages = [forms.form_page(seed) for seed in (1, 2, 3)]
    save_tiff(tmp_path / "in.tif", pages)
    rows = ostrel.remove_boxes_file(tmp_path / "in.tif", tmp_path / "out.tif")

    written = read_tiff(tmp_path / "out.tif")
    assert len(written) == 3
    for page, cleaned in zip(pages, written):
        assert np.array_equal(cleaned, ostrel.remove_boxes(page))
    expected = [dataclasses.replace(row, page=number)
                for number, page in enumerate(pages, 1) for row in ostrel.detect(page)]
    assert rows == expected
    assert {row.page for row in rows} == {1, 2, 3}


def test_several_pages_into_a_single_page_format_is_an_error(tmp_path):
    save_tiff(tmp_path / "in.tif", [forms.form_page(1), forms.form_page(2)])
    with pytest.raises(ostrel.FileError, match="has 2 pages") as raised:
        ostrel.remove_boxes_file(tmp_path / "in.tif", tmp_path / "out.png")
    assert raised.value.filename == tmp_path / "in.tif"
    assert not (tmp_path / "out.png").exists()


def test_same_pages_as_the_tool(tmp_path, cli_tool):
    pages = [forms.form_page(seed) for seed in (4, 5)]
    save_tiff(tmp_path / "in.tif", pages)
    rows = ostrel.remove_boxes_file(tmp_path / "in.tif", tmp_path / "py.tif")
    subprocess.run([cli_tool, "remove", tmp_path / "in.tif", "-o", tmp_path / "tool.tif", "-q",
                    "--report", tmp_path / "r.json", "--report-lines"], check=True)
    assert (tmp_path / "py.tif").read_bytes() == (tmp_path / "tool.tif").read_bytes()
    # The report describes the rows with the same numbers.
    report = json.loads((tmp_path / "r.json").read_text())
    reported = [(page["page"], row["leftX"], row["leftY"], row["rightX"], row["rightY"],
                 row["height"], row["angle"],
                 tuple((t["firstX"], t["lastX"], t["meanLength"], t["columnCount"])
                       for t in row["ticksDown"]))
                for page in report["files"][0]["pages"] for row in page["rows"]]
    assert reported == [(r.page, r.left_x, r.left_y, r.right_x, r.right_y, r.height, r.angle,
                         tuple((w.first_x, w.last_x, w.length, w.columns) for w in r.walls))
                        for r in rows]


def unprocessable(tmp_path):
    """(what, input path, errno or None) for files that cannot be processed."""
    (tmp_path / "broken.png").write_bytes(b"\x89PNG\r\n\x1a\n" + b"\x00" * 40)
    (tmp_path / "folder.png").mkdir()
    os.symlink("loop-b.png", tmp_path / "loop-a.png")
    os.symlink("loop-a.png", tmp_path / "loop-b.png")
    os.mkfifo(tmp_path / "fifo.png")
    return [
        ("corrupt", tmp_path / "broken.png", None),
        ("missing", tmp_path / "missing.png", errno.ENOENT),
        ("directory", tmp_path / "folder.png", errno.EISDIR),
        ("symlink loop", tmp_path / "loop-a.png", errno.ELOOP),
        ("fifo", tmp_path / "fifo.png", errno.EINVAL),
        ("device", "/dev/zero", errno.EINVAL),
    ]


def test_one_exception_family_for_files_that_cannot_be_processed(tmp_path):
    for what, path, code in unprocessable(tmp_path):
        with pytest.raises(ostrel.FileError) as raised:
            ostrel.remove_boxes_file(path, tmp_path / "out.png")
        assert raised.value.errno == code, what
        assert raised.value.filename == path, what
        assert str(path) in str(raised.value), what
        assert isinstance(raised.value, OSError), what
    # Still a FileNotFoundError for a missing file.
    with pytest.raises(FileNotFoundError):
        ostrel.remove_boxes_file(tmp_path / "missing.png", tmp_path / "out.png")
    assert not (tmp_path / "out.png").exists()


def test_memory_error_becomes_a_file_error(tmp_path, monkeypatch):
    forms.write_pbm(tmp_path / "in.pbm", forms.form_page(1))

    def out_of_memory(*arguments):
        raise MemoryError()

    monkeypatch.setattr(ostrel._ostrel, "remove_boxes_file", out_of_memory)
    with pytest.raises(ostrel.FileError) as raised:
        ostrel.remove_boxes_file(tmp_path / "in.pbm", tmp_path / "out.pbm")
    assert raised.value.errno == errno.ENOMEM
    assert raised.value.filename == tmp_path / "in.pbm"


def test_unwritable_output_names_the_output(tmp_path):
    forms.write_pbm(tmp_path / "in.pbm", forms.form_page(1))
    out = tmp_path / "no-such-dir" / "out.pbm"
    with pytest.raises(ostrel.FileError) as raised:
        ostrel.remove_boxes_file(tmp_path / "in.pbm", out)
    assert raised.value.filename == out
    assert raised.value.errno == errno.ENOENT


def _socket_at(path):
    import socket
    with socket.socket(socket.AF_UNIX) as bound:
        bound.bind(str(path))


def _read_fifo_aside(path, into):
    import threading
    reader = threading.Thread(target=lambda: into.write_bytes(path.read_bytes()))
    reader.start()
    return reader


# What sits at the output name, what it is afterwards, and where the cleaned
# page must be found (None: refused with that errno).
OUTPUT_KINDS = [
    ("regular file", lambda d: (d / "out.pbm").write_bytes(b"old"), stat.S_ISREG, "out.pbm"),
    ("symbolic link", lambda d: ((d / "real.pbm").write_bytes(b"old"),
                                 os.symlink("real.pbm", d / "out.pbm")), stat.S_ISLNK, "real.pbm"),
    ("dangling symbolic link", lambda d: os.symlink("made.pbm", d / "out.pbm"), stat.S_ISLNK,
     "made.pbm"),
    ("FIFO", lambda d: os.mkfifo(d / "out.pbm"), stat.S_ISFIFO, "got.pbm"),
    ("directory", lambda d: (d / "out.pbm").mkdir(), stat.S_ISDIR, errno.EISDIR),
    ("socket", lambda d: _socket_at(d / "out.pbm"), stat.S_ISSOCK, errno.EINVAL),
]


@pytest.mark.parametrize("kind, make, still, received", OUTPUT_KINDS,
                         ids=[case[0] for case in OUTPUT_KINDS])
def test_each_kind_of_existing_output(tmp_path, kind, make, still, received):
    page = forms.form_page(2)
    forms.write_pbm(tmp_path / "in.pbm", page)
    make(tmp_path)
    out = tmp_path / "out.pbm"
    reader = _read_fifo_aside(out, tmp_path / "got.pbm") if kind == "FIFO" else None
    if isinstance(received, int):
        with pytest.raises(ostrel.FileError) as raised:
            ostrel.remove_boxes_file(tmp_path / "in.pbm", out)
        assert raised.value.errno == received
        assert raised.value.filename == out
    else:
        ostrel.remove_boxes_file(tmp_path / "in.pbm", out)
        if reader:
            reader.join(60)
        with Image.open(tmp_path / received) as written:
            assert np.array_equal(np.asarray(written.convert("L")) < 128, ostrel.remove_boxes(page))
    assert still(os.lstat(out).st_mode)
    assert not [p for p in os.listdir(tmp_path) if ".ostrel-tmp-" in p]


def test_output_that_is_the_input_is_refused(tmp_path):
    forms.write_pbm(tmp_path / "in.pbm", forms.form_page(1))
    before = (tmp_path / "in.pbm").read_bytes()
    os.symlink("in.pbm", tmp_path / "alias.pbm")
    for out in (tmp_path / "in.pbm", tmp_path / "alias.pbm", str(tmp_path / "." / "in.pbm")):
        with pytest.raises(ValueError, match="replace the input"):
            ostrel.remove_boxes_file(tmp_path / "in.pbm", out)
    assert (tmp_path / "in.pbm").read_bytes() == before


def test_bytes_paths_and_names_that_are_not_utf8(tmp_path):
    page = forms.form_page(2)
    folder = os.fsencode(tmp_path)
    name = folder + b"/bad\xffname.pbm"
    forms.write_pbm(os.fsdecode(name), page)
    rows = ostrel.remove_boxes_file(name, folder + b"/out\xfe.pbm")
    assert rows == ostrel.detect(page)
    assert np.array_equal(forms.read_pbm(os.fsdecode(folder + b"/out\xfe.pbm")),
                          ostrel.remove_boxes(page))
    assert sorted(os.listdir(folder)) == [b"bad\xffname.pbm", b"out\xfe.pbm"]
