/* SPDX-License-Identifier: Apache-2.0 */
// Decoding the image XObject of a scan page into an image of the layer.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

struct PdfImageRead {
  Image image;              // valid() on success
  std::string unsupported;  // a kind of image this reader leaves to rendering
  std::string error;        // damaged or too large: the file is refused
};

// Decodes `image` (an image XObject) at its own resolution, its samples
// mapped to colours through its colour space and decode array: 1-bit
// images stay 1 bit (palette: lighter colour first), grey and palette images
// become 8 bits, others 24 bits. `resources` resolves named colour spaces.
// Resolution is left at 0: only the page knows it.
PdfImageRead DecodePdfImage(QPDFObjectHandle image, QPDFObjectHandle resources);

}  // namespace imagekit::detail
