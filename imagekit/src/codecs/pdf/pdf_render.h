/* SPDX-License-Identifier: Apache-2.0 */
// Rendering whole PDF pages with Poppler, for the pages that hold no single
// scan image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

// One document opened for rendering. Poppler keeps state shared between
// documents (its error handler, font caches), so all rendering in the
// process goes through one lock.
class PdfRenderer {
 public:
  // `data` must outlive the renderer.
  PdfRenderer(const std::uint8_t* data, std::size_t size);
  ~PdfRenderer();
  PdfRenderer(const PdfRenderer&) = delete;
  PdfRenderer& operator=(const PdfRenderer&) = delete;

  // Page `index` (from 0) as it is displayed (its rotation applied), at
  // `dpi`, as an 8-bit grey image with that resolution. Sets `error` and
  // returns an invalid image when the page cannot be rendered or would be
  // larger than the layer's pixel limit.
  Image Render(int index, int dpi, std::string& error);

 private:
  struct Document;
  std::unique_ptr<Document> document_;
  std::string openError_;
};

}  // namespace imagekit::detail
