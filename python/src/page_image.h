/* SPDX-License-Identifier: Apache-2.0 */
// Conversion between a caller's 2-D pixel array (one byte per pixel, any
// strides) and the engine's 1-bit MonoImage.
//
// The page is handed to the engine bottom row first, exactly as the packed
// DIB that the command-line tool and the demo program build (rows bottom-up),
// so a removal here gives the same pixels as those programs.
#pragma once

#include <cstdint>
#include <vector>

#include "ostrel/ostrel.hpp"

namespace ostrel::python {

// How a pixel byte says ink: a bool array holds ink as nonzero; a grey (uint8)
// array holds ink as a value below 128 (dark on light, as a scanned page).
enum class PixelKind { kBool, kGrey };

inline constexpr std::uint8_t kGreyInkLimit = 128;  // grey values below this are ink
inline constexpr std::uint8_t kGreyPaper = 255;     // what an erased grey pixel becomes
inline constexpr std::uint8_t kGreyInk = 0;         // what a grey pixel turned to ink becomes

// A read-only view of a caller's pixels: element (y, x) is the byte at
// data + y * rowStride + x * columnStride (strides in bytes, may be negative).
struct PixelView {
  const std::uint8_t* data = nullptr;
  std::int64_t height = 0;
  std::int64_t width = 0;
  std::int64_t rowStride = 0;
  std::int64_t columnStride = 0;
  PixelKind kind = PixelKind::kBool;

  std::uint8_t At(std::int64_t y, std::int64_t x) const {
    return data[y * rowStride + x * columnStride];
  }
  bool Ink(std::int64_t y, std::int64_t x) const {
    const std::uint8_t value = At(y, x);
    return kind == PixelKind::kBool ? value != 0 : value < kGreyInkLimit;
  }
};

// True when the engine can take a page of this size: both sides positive and
// the packed rows within its 32-bit byte count.
bool FitsEngine(std::int64_t width, std::int64_t height);

// The page as a MonoImage, view row H-1-m in image row m (bottom row first).
// The view must satisfy FitsEngine. The Plain form goes pixel by pixel; the
// other packs contiguous rows eight pixels at a time, with the same result.
MonoImage PackBottomUp(const PixelView& page);
MonoImage PackBottomUpPlain(const PixelView& page);

// Writes the result of a removal into `out` (height x width bytes, row-major,
// same kind as `input`): a bool page gets 1 for ink and 0 for paper; a grey
// page keeps its input value wherever the ink did not change, and erased
// pixels become 255 (ink added by the engine, if any, becomes 0).
// UnpackBottomUpPlain goes pixel by pixel; UnpackBottomUp works a byte of
// eight pixels at a time on contiguous rows, with the same result.
void UnpackBottomUp(const PixelView& input, const MonoImage& result, std::uint8_t* out);
void UnpackBottomUpPlain(const PixelView& input, const MonoImage& result, std::uint8_t* out);

// A detected row of boxes in page coordinates (row 0 = the page's top row).
struct PageWall {
  std::int32_t firstX = 0, lastX = 0;  // outer columns of the wall, pixels
  std::int32_t length = 0;             // mean stroke length over its columns, rows
  std::int32_t columns = 0;            // lastX - firstX + 1
};
// A box of a row in page coordinates: its corners from the top-left
// clockwise and the rectangle that bounds them (inclusive).
struct PageCell {
  std::int32_t index = 0, field = 0;
  std::int32_t cornerX[4] = {}, cornerY[4] = {};
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool inferred = false;
};
struct PageRow {
  std::int32_t leftX = 0, leftY = 0;    // left end; leftY is just below the lower line's ink
  std::int32_t rightX = 0, rightY = 0;  // right end; rightY is just below the upper line's ink
  std::int32_t height = 0;  // rows from leftY up to the upper line's top ink row, inclusive
  double angle = 0.0;       // degrees; positive when the lines descend to the right
  std::vector<PageWall> walls;
  std::vector<PageCell> cells;  // the boxes, left to right
};

// The rows of a report made on a page of `pageHeight` rows handed over
// bottom row first, turned back to the page's own row numbers.
std::vector<PageRow> RowsOnPage(const RemovalReport& report, std::int32_t pageHeight);

}  // namespace ostrel::python
