// SPDX-License-Identifier: Apache-2.0
// Enhanced erasure: both lines of a row as the classic rules erase them, then
// the wall strips; a strip may keep the strokes that cross it.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/line_slope.h"
#include "enhanced/enhanced.h"
#include "erase/erase.h"

namespace ostrel::engine {
namespace {

constexpr std::int32_t kStripMarginRows = 5;
constexpr std::int32_t kStripExtraRows = 15;
constexpr std::int32_t kStripLeftColumns = 3;
constexpr std::int32_t kStripRightColumns = 2;
// With eraseWithinRows, how far above the top line and below the bottom
// line a row's erasure may reach: the rows the line erase thins and trims.
constexpr std::int32_t kRowExtentMarginRows = 2;

// A run in a wall strip this many columns wider than the wall is a stroke
// lying on the wall, not the wall alone.
constexpr std::int32_t kStrokeWidthSlack = 2;

// Clears, in row r, the ink runs of columns x0 to x1 - 1 that do not go on
// past the strip and are at most `widest` columns wide: a run touching a
// strip edge with ink beyond it, or wider than the wall, is a stroke.
// Pixel by pixel: the reference for ClearStripRuns.
void ClearRunsInsidePlain(BitPlane& image, std::int32_t x0, std::int32_t x1, std::int32_t r,
                          std::int32_t widest) {
  std::int32_t x = x0;
  while (x < x1) {
    if (!TestBit(image, x, r)) {
      ++x;
      continue;
    }
    const std::int32_t start = x;
    while (x < x1 && TestBit(image, x, r)) ++x;
    const bool leavesLeft = start == x0 && TestBitOrClear(image, x0 - 1, r);
    const bool leavesRight = x == x1 && TestBitOrClear(image, x1, r);
    if (leavesLeft || leavesRight || x - start > widest) continue;
    for (std::int32_t k = start; k < x; ++k) ClearBit(image, k, r);
  }
}

constexpr std::int32_t kWordBits = 64;

// Bytes `firstByte` to firstByte + 7 of row r as one word, byte firstByte in
// the top bits, so that position x lies at bit 63 - (x - 8 * firstByte).
// Bytes outside the row read as 0: for the strips at the row's ends.
std::uint64_t RowWordAtEdge(const BitPlane& image, std::int32_t r, std::int32_t firstByte) {
  std::uint64_t word = 0;
  for (std::int32_t k = 0; k < 8; ++k) {
    word = word << 8 | ByteOrZero(image, r, firstByte + k);
  }
  return word;
}

// `runs` less its runs (of adjacent ones) longer than `widest` bits.
std::uint64_t WithoutRunsWiderThan(std::uint64_t runs, std::int32_t widest) {
  std::uint64_t kept = runs;
  while (runs != 0) {
    const int skip = std::countl_zero(runs);
    const int width = std::countl_one(runs << skip);
    const std::uint64_t run = (~std::uint64_t{0} << (kWordBits - width)) >> skip;
    if (width > widest) kept &= ~run;
    runs &= ~run;
  }
  return kept;
}

// The runs of rows `first` to end - 1 that ClearRunsInsidePlain clears, each
// row's a word at a time where the strip fits in one word with a column
// either side: the strip's ink, less the runs joined to ink beyond either
// edge and the runs wider than `widest`, is cleared. A wall's rows mostly
// repeat the row before them: a repeated word is cleared as that one was.
void ClearStripRuns(BitPlane& image, std::int32_t x0, std::int32_t x1, std::int32_t first,
                    std::int32_t end, std::int32_t widest) {
  const std::int32_t firstByte = (x0 - 1) >> 3;           // -1 where the strip starts at column 0
  const std::int32_t leftShift = x0 - 1 - 8 * firstByte;  // column x0 - 1 moved to bit 63
  const std::int32_t rightBit = kWordBits - 1 - (x1 - 8 * firstByte);  // bit of column x1
  if (first >= end) return;
  if (rightBit < 0) {
    for (std::int32_t r = first; r < end; ++r) ClearRunsInsidePlain(image, x0, x1, r, widest);
    return;
  }
  const std::uint64_t strip =
      (~std::uint64_t{0} >> (leftShift + 1)) & (~std::uint64_t{0} << (rightBit + 1));
  std::uint64_t lastWord = 0;
  std::uint64_t lastCleared = 0;
  // The bits of `word` (a row's, with ink in the strip) to clear.
  const auto clearedOf = [&](std::uint64_t word) {
    if (word != lastWord) {
      // The ones of x1 and the run left of it; of x0 - 1 and the run right of it.
      const std::uint64_t fromRight = word >> rightBit;
      const std::uint64_t joinedRight = (fromRight & ~(fromRight + 1)) << rightBit;
      const int leftRun = std::countl_one(word << leftShift);
      const std::uint64_t joinedLeft =
          leftRun == 0 ? 0 : (~std::uint64_t{0} << (kWordBits - leftRun)) >> leftShift;
      lastWord = word;
      lastCleared = WithoutRunsWiderThan(word & strip & ~joinedLeft & ~joinedRight, widest);
    }
    return lastCleared;
  };
  if (firstByte >= 0 && firstByte + 8 <= image.stride) {
    // The word lies inside every row: read and written back in one step each.
    std::uint8_t* at = &image.pixels[ByteIndex(image, first, firstByte)];
    for (std::int32_t r = first; r < end; ++r, at += image.stride) {
      std::uint64_t memoryOrder;
      std::memcpy(&memoryOrder, at, sizeof memoryOrder);
      const std::uint64_t word = SwapColumnOrder(memoryOrder);
      if ((word & strip) == 0) continue;
      const std::uint64_t cleared = clearedOf(word);
      if (cleared == 0) continue;
      const std::uint64_t kept = SwapColumnOrder(word & ~cleared);
      std::memcpy(at, &kept, sizeof kept);
    }
    return;
  }
  for (std::int32_t r = first; r < end; ++r) {
    const std::uint64_t word = RowWordAtEdge(image, r, firstByte);
    if ((word & strip) == 0) continue;
    const std::uint64_t cleared = clearedOf(word);
    for (std::int32_t k = 0; k < 8; ++k) {
      const auto bits = static_cast<std::uint8_t>(cleared >> (kWordBits - 8 - 8 * k));
      if (bits != 0) ByteAt(image, r, firstByte + k) &= static_cast<std::uint8_t>(~bits);
    }
  }
}

// The same, row by row and pixel by pixel.
void ClearStripRunsPlain(BitPlane& image, std::int32_t x0, std::int32_t x1, std::int32_t first,
                         std::int32_t end, std::int32_t widest) {
  for (std::int32_t r = first; r < end; ++r) ClearRunsInsidePlain(image, x0, x1, r, widest);
}

using ClearStripRunsOf = void (*)(BitPlane&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t);

// The median width of the row's wall runs.
std::int32_t MedianWallWidth(const BoxRow& row) {
  std::vector<std::int32_t> widths;
  for (const TickRun& wall : row.downTicks) widths.push_back(wall.lastX - wall.firstX + 1);
  if (widths.empty()) return 0;
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  return widths[widths.size() / 2];
}

template <ClearStripRunsOf kClearRuns>
void EraseWallStrips(BitPlane& workImage, const BoxRow& row, const EnhancedOptions& options,
                     std::int32_t firstRow, std::int32_t extraBelow) {
  if (!options.stripsKeepStrokes && firstRow < 0 && !options.eraseWithinRows) {
    EraseWalls(workImage, row);
    return;
  }
  if (row.topLine == nullptr || row.downTicks.empty()) return;
  const std::int32_t topRow = row.topLine->leftY;
  std::int32_t margin =
      std::min(topRow, options.eraseWithinRows ? kRowExtentMarginRows : kStripMarginRows);
  std::int32_t extra = 0;
  if (firstRow >= 0 && topRow - firstRow > margin) {
    extra = topRow - firstRow - margin;
    margin = topRow - firstRow;
  }
  // Within the row the strips end kRowExtentMarginRows below the bottom
  // line (or its double); the bottom line's last row is height - 1 below
  // the top line's first.
  const std::int32_t stripHeight =
      options.eraseWithinRows
          ? row.height + margin + kRowExtentMarginRows + extraBelow
          : std::min(row.height + kStripExtraRows + extra, workImage.height - topRow - 1 + extra);
  if (stripHeight <= 0) return;
  const double slope = SlopeOfAngle(row.angle);
  const std::int32_t usualWidth = MedianWallWidth(row);
  for (std::size_t i = 0; i < row.downTicks.size(); ++i) {
    const TickRun& wall = row.downTicks[i];
    // The row of the top line at this wall.
    const auto lineRow = static_cast<std::int32_t>(row.scanY + slope * (wall.firstX - row.scanX));
    const std::int32_t x0 = std::max(wall.firstX - kStripLeftColumns, 0);
    const std::int32_t x1 = std::min(wall.lastX + kStripRightColumns + 1, workImage.width);
    if (x0 >= x1) continue;
    const std::int32_t first = std::max(lineRow - margin, 0);
    const std::int32_t end =
        std::min(options.eraseWithinRows ? lineRow - margin + stripHeight : first + stripHeight,
                 workImage.height);
    if (options.stripsKeepStrokes) {
      std::int32_t width = wall.lastX - wall.firstX + 1;
      // A wall run far wider than the row's others is a bar the row meets
      // (a page-edge bar): only runs of a usual wall's width go.
      if (options.keepBarsAtWalls && width > 2 * usualWidth + kStrokeWidthSlack) {
        width = usualWidth;
      }
      const std::int32_t widest = width + kStrokeWidthSlack;
      kClearRuns(workImage, x0, x1, first, end, widest);
    } else {
      ClearStrip(workImage, x0, x1, first, end - first);
    }
  }
}

}  // namespace

void EraseWallsEnhanced(BitPlane& workImage, const BoxRow& row, const EnhancedOptions& options,
                        std::int32_t firstRow, std::int32_t extraBelow) {
  EraseWallStrips<ClearStripRuns>(workImage, row, options, firstRow, extraBelow);
}

void EraseWallsEnhancedPlain(BitPlane& workImage, const BoxRow& row, const EnhancedOptions& options,
                             std::int32_t firstRow, std::int32_t extraBelow) {
  EraseWallStrips<ClearStripRunsPlain>(workImage, row, options, firstRow, extraBelow);
}

ColumnWindow RowColumns(const BoxRow& row) {
  if (row.downTicks.empty()) return {};
  return {std::min(row.leftX, row.downTicks.front().firstX) - kStripLeftColumns,
          std::max(row.rightX, row.downTicks.back().lastX) + kStripRightColumns};
}

void EraseBoxRowsEnhanced(const LineErasure& erasure, BitPlane& workImage, const BoxRow* boxRowList,
                          const EnhancedOptions& options) {
  for (const BoxRow* row = boxRowList; row; row = row->next) {
    const ColumnWindow window = options.eraseWithinRows ? RowColumns(*row) : ColumnWindow{};
    EraseLine(erasure, workImage, row->topLine, window);
    EraseLine(erasure, workImage, row->bottomLine, window);
    std::int32_t firstRow = -1;
    std::int32_t extraBelow = 0;
    const LineSegment* outerTop = row->outerTopLine;
    const LineSegment* outerBottom = row->outerBottomLine;
    EraseLine(erasure, workImage, outerTop, window);
    EraseLine(erasure, workImage, outerBottom, window);
    // Walls may reach an outer line: the strips start just above it.
    if (outerTop) firstRow = std::max(outerTop->leftY - 1, 0);
    if (outerBottom && row->bottomLine) {
      extraBelow = std::max(outerBottom->leftY + outerBottom->thickness - row->bottomLine->leftY -
                                row->bottomLine->thickness,
                            0);
    }
    EraseWallsEnhanced(workImage, *row, options, firstRow, extraBelow);
  }
}

}  // namespace ostrel::engine
