/* SPDX-License-Identifier: Apache-2.0 */
// The cells of a page as files and index lines: each box's cleaned pixels as
// a 1-bit PNG named STEM-pPAGE-rROW-cCELL.png (and, with a square size N,
// STEM-pPAGE-rROW-cCELL-NxN.png), and one JSON line per box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imagekit/imagekit.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::cli {

struct CellOutputOptions {
  std::string dir;              // where the images go; empty: no images
  std::int32_t squareSize = 0;  // 0: no square images
};

// PAGE is the page's number in its file (from 1), ROW the row's place in
// the page's report and CELL the box's place in its row (both from 0).
std::string CellFileName(const std::string& stem, std::size_t page, std::size_t row,
                         std::int32_t cell, std::int32_t squareSize = 0);

// Appends to `lines` one JSON object per box of the page, rows and boxes in
// the order of the report: input, page, row, cell, field, box (left, top,
// right, bottom, inclusive, page coordinates), corners, inferred, ink (pixels
// of the cleaned page inside the box), empty, and with images the file
// names (file, square). `cleaned` is the page after removal, top row first;
// `report` the engine's report of it. Returns the first error met writing
// an image, empty when all went well.
std::string PageCells(const imagekit::Image& cleaned, const RemovalReport& report,
                      const std::string& input, const std::string& stem, std::size_t page,
                      const CellOutputOptions& options, std::vector<std::string>& lines);

}  // namespace ostrel::cli
