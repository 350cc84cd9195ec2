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
