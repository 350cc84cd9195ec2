# SPDX-License-Identifier: Apache-2.0
"""PDF files through remove_boxes_file: every page of a scanned PDF cleaned
and written back into the file, as the command-line tool does."""

import dataclasses
import subprocess

import numpy as np
import pytest

import forms
import ostrel
import pdf_pages

Image = pytest.importorskip("PIL.Image")

needs_image_layer = pytest.mark.skipif(not ostrel._ostrel.HAS_IMAGE_LAYER,
                                       reason="built without the image layer")


def scanned_pdf(path, pages):
    """A PDF of 1-bit scans, one image per page, as Pillow writes it (CCITT G4)."""
    images = [Image.fromarray(~page).convert("1") for page in pages]
    images[0].save(path, save_all=True, append_images=images[1:], resolution=300)


@needs_image_layer
def test_every_page_of_a_pdf_is_cleaned_in_place(tmp_path):
    pages = [forms.form_page(11), forms.form_page(12)]
    scanned_pdf(tmp_path / "scan.pdf", pages)

    rows = ostrel.remove_boxes_file(tmp_path / "scan.pdf", str(tmp_path / "clean.pdf"))

    # Every page read back from the written PDF itself.
    written = pdf_pages.read_pages(tmp_path / "clean.pdf")
    assert len(written) == len(pages)
    for page, back in zip(pages, written):
        assert np.array_equal(back, ostrel.remove_boxes(page))
    for number, page in enumerate(pages, 1):
        on_page = [dataclasses.replace(row, page=1) for row in rows if row.page == number]
        assert on_page and on_page == ostrel.detect(page)
        # The cleaned page read back from the written PDF, as a PNG.
        single = tmp_path / f"page{number}.pdf"
        scanned_pdf(single, [page])
        ostrel.remove_boxes_file(single, str(tmp_path / f"page{number}.pdf.png"))
        with Image.open(tmp_path / f"page{number}.pdf.png") as written:
            assert np.array_equal(np.asarray(written.convert("L")) < 128, ostrel.remove_boxes(page))


@needs_image_layer
def test_pdf_output_equals_the_tools_byte_for_byte(tmp_path, cli_tool):
    pages = [forms.form_page(13), forms.form_page(14), forms.form_page(16)]
    scanned_pdf(tmp_path / "scan.pdf", pages)
    ostrel.remove_boxes_file(tmp_path / "scan.pdf", str(tmp_path / "python.pdf"))
    subprocess.run([cli_tool, "remove", "scan.pdf", "-o", "tool.pdf", "-q"], cwd=tmp_path,
                   check=True, capture_output=True)
    assert (tmp_path / "python.pdf").read_bytes() == (tmp_path / "tool.pdf").read_bytes()
    written = pdf_pages.read_pages(tmp_path / "python.pdf")
    assert [np.array_equal(back, ostrel.remove_boxes(page))
            for page, back in zip(pages, written)] == [True] * len(pages)


@needs_image_layer
def test_damaged_pdf_raises_and_writes_nothing(tmp_path):
    scanned_pdf(tmp_path / "scan.pdf", [forms.form_page(15)])
    data = (tmp_path / "scan.pdf").read_bytes()
    (tmp_path / "cut.pdf").write_bytes(data[: len(data) // 2])
    with pytest.raises(OSError, match="damaged"):
        ostrel.remove_boxes_file(tmp_path / "cut.pdf", str(tmp_path / "out.pdf"))
    assert not (tmp_path / "out.pdf").exists()
