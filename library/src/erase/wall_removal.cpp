// SPDX-License-Identifier: Apache-2.0
// Wall removal: one vertical strip per wall of a row of boxes, cleared from a
// few rows above the top line down over the box height.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/line_slope.h"
#include "erase/erase.h"

namespace ostrel::engine {
namespace {

constexpr std::int32_t kStripMarginRows = 5;    // rows above the top line, at most
constexpr std::int32_t kStripExtraRows = 15;    // rows beyond the row's height
constexpr std::int32_t kStripLeftColumns = 3;   // columns left of the wall's run
constexpr std::int32_t kStripRightColumns = 2;  // columns right of the wall's run

// Row offset of a wall `dx` pixels right of the row's first wall, following
// the row's slope, truncated toward zero.
std::int32_t SlopeOffset(double angle, std::int32_t dx) {
  return static_cast<std::int32_t>(SlopeOfAngle(angle) * static_cast<double>(dx));
}

// The rows of a strip that lie inside the image: [top, end).
struct RowSpan {
  std::int32_t top;
  std::int32_t end;
};
RowSpan RowsInside(const BitPlane& image, std::int32_t firstRow, std::int32_t rowCount) {
  const std::int32_t top = std::max(firstRow, 0);
  const auto end = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{firstRow} + rowCount, image.height));
  return {top, std::max(end, top)};
}

}  // namespace

void ClearStripPlain(BitPlane& image, std::int32_t x0, std::int32_t x1, std::int32_t firstRow,
                     std::int32_t rowCount) {
  const RowSpan rows = RowsInside(image, firstRow, rowCount);
  if (rows.top >= rows.end || x0 >= x1) return;
  BitCursor cursor = BitCursor::At(image, x0, rows.top);
  for (std::int32_t x = x0; x < x1; ++x) {
    BitCursor down = cursor;
    for (std::int32_t r = rows.top; r < rows.end; ++r) {
      down.Clear(image);
      down.NextRow(image.stride);
    }
    cursor.StepRight();
  }
}

void ClearStrip(BitPlane& image, std::int32_t x0, std::int32_t x1, std::int32_t firstRow,
                std::int32_t rowCount) {
  const RowSpan rows = RowsInside(image, firstRow, rowCount);
  if (rows.top >= rows.end || x0 >= x1) return;
  // The strip's columns as byte masks: the first byte, the whole bytes
  // between, the last byte.
  const std::int32_t firstByte = x0 >> 3;
  const std::int32_t lastByte = (x1 - 1) >> 3;
  const auto firstMask = MaskFrom(x0);
  const auto lastMask = MaskThrough(x1 - 1);
  const ByteView bytes(image);

  // A strip within eight bytes of a row, the common wall: one word per row,
  // ANDed with a mask that keeps every pixel of the word outside the strip.
  constexpr std::int32_t kWordBytes = 8;
  if (image.stride >= kWordBytes && lastByte - firstByte < kWordBytes) {
    const std::int32_t wordStart = std::min(firstByte, image.stride - kWordBytes);
    std::uint8_t keep[kWordBytes];
    for (std::int32_t k = 0; k < kWordBytes; ++k) {
      const std::int32_t c = wordStart + k;
      std::uint8_t cleared = 0;
      if (c >= firstByte && c <= lastByte) {
        cleared = 0xFF;
        if (c == firstByte) cleared &= firstMask;
        if (c == lastByte) cleared &= lastMask;
      }
      keep[k] = static_cast<std::uint8_t>(~cleared);
    }
    std::uint64_t keepWord;
    std::memcpy(&keepWord, keep, sizeof keepWord);
    for (std::int32_t r = rows.top; r < rows.end; ++r) {
      bytes.SetEightBytes(r, wordStart, bytes.EightBytes(r, wordStart) & keepWord);
    }
    return;
  }

  if (firstByte == lastByte) {
    const auto keep = static_cast<std::uint8_t>(~(firstMask & lastMask));
    for (std::int32_t r = rows.top; r < rows.end; ++r) bytes.At(r, firstByte) &= keep;
    return;
  }
  for (std::int32_t r = rows.top; r < rows.end; ++r) {
    bytes.At(r, firstByte) &= static_cast<std::uint8_t>(~firstMask);
    for (std::int32_t c = firstByte + 1; c < lastByte; ++c) bytes.At(r, c) = 0;
    bytes.At(r, lastByte) &= static_cast<std::uint8_t>(~lastMask);
  }
}

void EraseWalls(BitPlane& workImage, const BoxRow& row) {
  if (row.topLine == nullptr) return;  // no row to measure the strips from
  const std::int32_t topRow = row.topLine->leftY;
  const std::int32_t margin = topRow >= kStripMarginRows ? kStripMarginRows : topRow;
  const std::int32_t rowBudget = workImage.height - topRow - 1;
  const std::int32_t stripHeight = std::min(row.height + kStripExtraRows, rowBudget);
  if (stripHeight <= 0) return;

  const std::size_t wallCount = row.downTicks.size();
  if (wallCount == 0) return;
  const std::int32_t firstWallX = row.downTicks[0].firstX;
  for (std::size_t i = 0; i < wallCount; ++i) {
    const TickRun& wall = row.downTicks[i];
    const std::int32_t offset = SlopeOffset(row.angle, wall.firstX - firstWallX);
    const std::int32_t x0 = std::max(wall.firstX - kStripLeftColumns, 0);
    const std::int32_t x1 = std::min(wall.lastX + kStripRightColumns + 1, workImage.width);
    if (x0 >= x1) continue;
    // Never above row 0, whatever the slope makes of the start row.
    const std::int32_t startRow = std::max(topRow + offset - margin, 0);
    ClearStrip(workImage, x0, x1, startRow, stripHeight);
  }
}

}  // namespace ostrel::engine
