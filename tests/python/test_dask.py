# SPDX-License-Identifier: Apache-2.0
"""The README's Dask example, run for real: a local cluster of two worker
processes cleans generated pages, each page once, with the tool's bytes, and
a broken file is reported instead of stopping the batch."""

import os
import subprocess

import pytest

import forms
import ostrel

distributed = pytest.importorskip("distributed")
bag = pytest.importorskip("dask.bag")

pytestmark = pytest.mark.skipif(not ostrel._ostrel.HAS_IMAGE_LAYER,
                                reason="built without the image layer")


# As in the README (with the worker's process id, to see the work spread).
def clean(path):
    out = path.replace("/scans/", "/clean/").rsplit(".", 1)[0] + ".tif"
    try:
        rows = ostrel.remove_boxes_file(path, out)
        return {"file": path, "out": out, "rows": len(rows), "error": None, "pid": os.getpid()}
    except ostrel.FileError as error:  # a file that cannot be processed does not stop the batch
        return {"file": path, "out": None, "rows": 0, "error": str(error), "pid": os.getpid()}


def test_readme_example_on_a_local_cluster(tmp_path, cli_tool):
    scans, cleaned = tmp_path / "scans", tmp_path / "clean"
    scans.mkdir()
    cleaned.mkdir()
    names = []
    for seed in range(16):
        forms.write_pbm(scans / f"p{seed:02d}.pbm", forms.form_page(seed, width=500, height=330))
        names.append(f"p{seed:02d}.pbm")
    (scans / "broken.pbm").write_bytes(b"P4\n100 100\n\x00")
    names.append("broken.pbm")
    (tmp_path / "list.txt").write_text("".join(f"{scans}/{name}\n" for name in names))

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        with open(tmp_path / "list.txt") as listing:
            paths = [line.strip() for line in listing if line.strip()]
        pages = bag.from_sequence(paths, npartitions=min(len(paths), 8))
        assert pages.npartitions > 1
        report = pages.map(clean).compute()

    assert sorted(entry["file"] for entry in report) == sorted(paths)  # each page once
    failed = [entry for entry in report if entry["error"]]
    assert [entry["file"] for entry in failed] == [f"{scans}/broken.pbm"]
    assert "broken.pbm" in failed[0]["error"]
    subprocess.run([cli_tool, "remove", *paths[:-1], "-d", tmp_path / "tool", "-q",
                    "--format", "tiff-g4"], check=True)
    for entry in report:
        if entry["error"] is None:
            name = os.path.basename(entry["out"])
            assert (cleaned / name).read_bytes() == (tmp_path / "tool" / name).read_bytes(), name
            assert entry["rows"] > 0
