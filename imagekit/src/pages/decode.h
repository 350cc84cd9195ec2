/* SPDX-License-Identifier: Apache-2.0 */
// Decoding of file contents by format, one codec library per format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

// The name of a format in error texts ("PNG", "TIFF", ...).
const char* FormatName(Format format);

// Decodes `data` as `format` only (no detection). `allPages`: every page of a
// multi-page TIFF, else the first page only; the pages may hold at most
// `pagesByteBudget` bytes of pixels together.
// PDF pages without a scan image are rendered at `pdfDpi`.
PagesResult DecodeAs(Format format, const std::uint8_t* data, std::size_t size, bool allPages,
                     std::int64_t pagesByteBudget = kMaxPagesBytes,
                     const LoadOptions& options = {});

// Decodes a Photo CD image (it has no format code).
PagesResult DecodePhotoCd(const std::uint8_t* data, std::size_t size);

}  // namespace imagekit::detail
