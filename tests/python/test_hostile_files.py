# SPDX-License-Identifier: Apache-2.0
"""Files that are not regular files, bombs and damaged pages: a clear error, never a hang."""

import os
import subprocess
import sys
import textwrap

import pytest

import ostrel

pytestmark = pytest.mark.skipif(not ostrel._ostrel.HAS_IMAGE_LAYER, reason="built without the image layer")


def _remove_in_child(path, out, timeout=120):
    """Runs remove_boxes_file in a child process, so that a hang fails the test."""
    code = textwrap.dedent(
        """
        import sys, ostrel
        try:
            ostrel.remove_boxes_file(sys.argv[1], sys.argv[2])
        except Exception as error:
            print(type(error).__name__, isinstance(error, OSError), error)
            sys.exit(1)
        """
    )
    done = subprocess.run([sys.executable, "-c", code, path, out], capture_output=True, text=True,
                          timeout=timeout, env=os.environ)
    return done.returncode, done.stdout + done.stderr


@pytest.mark.parametrize("kind, says", [("fifo", "it is a FIFO"), ("folder", "it is a directory"),
                                        ("device", "it is a character device")])
def test_not_a_regular_file_is_refused(tmp_path, kind, says):
    path = tmp_path / "input.png"
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "folder":
        path.mkdir()
    else:
        path = "/dev/zero"
    status, text = _remove_in_child(str(path), str(tmp_path / "out.png"))
    assert status == 1, text
    assert says in text
    assert " True " in text, "raised as an OSError"
    assert not (tmp_path / "out.png").exists()


def _png_chunk(kind, body):
    import struct
    import zlib
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def test_bomb_is_refused_within_a_memory_limit(tmp_path):
    """A 65-byte PNG declaring 1 x 2**28 pixels used to take 3 GB before failing."""
    import struct
    png = (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 2**28, 1, 0, 0, 0, 0))
           + _png_chunk(b"IDAT", b"\x78\x9c\x63\x60\x18\x05\x00\x00") + _png_chunk(b"IEND", b""))
    path = tmp_path / "tall.png"
    path.write_bytes(png)
    code = textwrap.dedent(
        """
        import resource, sys, ostrel
        resource.setrlimit(resource.RLIMIT_AS, (1500 * 2**20, resource.RLIM_INFINITY))
        try:
            ostrel.remove_boxes_file(sys.argv[1], sys.argv[2])
        except Exception as error:
            print(type(error).__name__, error)
        """
    )
    done = subprocess.run([sys.executable, "-c", code, str(path), str(tmp_path / "out.png")],
                          capture_output=True, text=True, timeout=120, env=os.environ)
    assert "more than its 8 bytes of image data can hold" in done.stdout, done.stdout + done.stderr
    assert "MemoryError" not in done.stdout


def test_cut_file_fails_unless_partial_pages_are_accepted(tmp_path):
    from PIL import Image
    import random
    rng = random.Random(7)
    page = Image.frombytes("L", (96, 80), bytes(rng.randrange(256) for _ in range(96 * 80)))
    whole = tmp_path / "whole.png"
    page.save(whole)
    data = whole.read_bytes()
    cut = tmp_path / "cut.png"
    cut.write_bytes(data[: len(data) * 2 // 3])
    with pytest.raises(OSError, match="did not decode whole"):
        ostrel.remove_boxes_file(cut, tmp_path / "strict.png")
    assert not (tmp_path / "strict.png").exists()
    ostrel.remove_boxes_file(cut, tmp_path / "kept.png", accept_partial=True)
    kept = Image.open(tmp_path / "kept.png")
    assert kept.size == (96, 80)
