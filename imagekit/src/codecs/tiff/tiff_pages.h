/* SPDX-License-Identifier: Apache-2.0 */
// TIFF files of any number of pages, read and written in one pass over the
// chain of page directories, with the descriptive fields of each page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

// Every page (or the first only), each directory visited once: a chain that
// loops back, more than kMaxPages pages, or pages holding more than
// `pagesByteBudget` bytes of pixels together are refused with a clear text.
// A single-page file is decoded by Leptonica (or the G4 codec), a multi-page
// file page by page through libtiff. A page whose decoder reports damage is
// an error unless `options` accepts partial pages.
PagesResult DecodeTiffPages(const std::uint8_t* data, std::size_t size, bool allPages,
                            std::int64_t pagesByteBudget, const LoadOptions& options);

// The bytes of a TIFF file of `pages`, one directory each: a 1-bit page with
// a black and white palette as G4, other pages deflated (`g4Only`: refuse
// them). Each page's descriptive fields and resolution unit are written.
EncodeResult EncodeTiffPages(const std::vector<Image>& pages, bool g4Only);

}  // namespace imagekit::detail
