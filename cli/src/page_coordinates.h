/* SPDX-License-Identifier: Apache-2.0 */
// The engine works on the page's rows bottom row first; users see the page
// with its origin at the top-left pixel and y growing downwards. These turn
// what the engine reports into those page coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "ostrel/ostrel.hpp"

namespace ostrel::cli {

// A line with y turned to page rows (members too).
LineInfo LineOnPage(const LineInfo& line, std::int32_t pageHeight);

// A row of boxes on the page, as the Python package describes it.
struct PageRow {
  std::int32_t leftX = 0, leftY = 0;    // left end; leftY just below the lower line's ink
  std::int32_t rightX = 0, rightY = 0;  // right end; rightY just below the upper line's ink
  std::int32_t height = 0;              // rows the frame spans
  double angle = 0.0;                   // degrees, positive when the lines descend to the right
  std::vector<TickRunInfo> ticksDown;   // walls seen from the upper line (pointing down)
  std::vector<TickRunInfo> ticksUp;     // walls seen from the lower line (pointing up)
  LineInfo topLine, bottomLine;         // the upper and the lower line on the page
  std::vector<CellInfo> cells;          // the boxes, left to right
};

// A box with y turned to page rows; its corners again from the top-left.
CellInfo CellOnPage(const CellInfo& cell, std::int32_t pageHeight);

PageRow RowOnPage(const BoxRowInfo& row, std::int32_t pageHeight);

}  // namespace ostrel::cli
