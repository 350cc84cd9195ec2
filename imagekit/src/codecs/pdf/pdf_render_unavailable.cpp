// SPDX-License-Identifier: Apache-2.0
// Page rendering of a build without Poppler: scan pages are still read and
// written through qpdf; a page that would need rendering is refused with a
// text that says why.
#include "codecs/pdf/pdf_render.h"

namespace imagekit::detail {

struct PdfRenderer::Document {};

PdfRenderer::PdfRenderer(const std::uint8_t*, std::size_t) {}

PdfRenderer::~PdfRenderer() = default;

Image PdfRenderer::Render(int, int, std::string& error) {
  error =
      "the page holds no single scan image and would have to be rendered, which needs Poppler "
      "(GPL-2.0-or-later): this build leaves it out (OSTREL_WITH_POPPLER=OFF, or Poppler was "
      "missing)";
  return {};
}

}  // namespace imagekit::detail
