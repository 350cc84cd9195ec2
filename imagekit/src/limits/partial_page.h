/* SPDX-License-Identifier: Apache-2.0 */
// Pages that arrive row by row: their pixel buffer grows with the rows
// decoded, so a file that declares a large page but holds few rows costs
// only what it holds; a page cut short is refused, or, when the caller
// accepts partial pages, completed with white rows.
#pragma once

#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

// Makes room for rows 0 .. rows-1 of `image` (width, height, depth, stride
// set), growing the buffer by doubling, never beyond the whole page.
void MakeRoomForRows(Image& image, std::int32_t rows);

// Completes a page of which rows 0 .. decodedRows-1 were decoded: the rows
// after them become white (the palette entry nearest white for palette
// images), and the buffer holds every row.
void CompleteWithWhite(Image& image, std::int32_t decodedRows);

// The error text of a page that did not decode whole; `page` names it ("PNG
// page", "TIFF page 2").
std::string NotWhole(const std::string& page, std::int32_t decodedRows, std::int32_t height,
                     const std::string& reason);

}  // namespace imagekit::detail
