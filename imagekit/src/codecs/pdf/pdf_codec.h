/* SPDX-License-Identifier: Apache-2.0 */
// The PDF codec behind the layer's load and save dispatch (see pdf.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagekit/imagekit.h"
#include "imagekit/pdf.h"

namespace imagekit::detail {

// Whether this build reads and writes PDF.
bool HavePdfCodec();

// The pages of a PDF (the first only unless `allPages`): scan pages as
// their image, other pages rendered at `dpi`. The result's `pdf` keeps the
// file and what each page came from. The pages may hold at most
// `pagesByteBudget` bytes of pixels together.
PagesResult DecodePdf(const std::uint8_t* data, std::size_t size, bool allPages,
                      std::int64_t pagesByteBudget, int dpi);

// The bytes of a PDF with the cleaned `pages` (1 bit) written into
// `source`, one per page read from it; a new PDF of image-only pages when
// `source` is null.
EncodeResult EncodePdf(const std::vector<Image>& pages, const PdfSource* source);

}  // namespace imagekit::detail
