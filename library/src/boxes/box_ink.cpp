#include "boxes/box_ink.h"

#include <algorithm>

#include "engine/pop_count.h"

namespace ostrel::engine {
namespace {

// Ink pixels of row r from column first to last inclusive, both inside the row.
std::int64_t RowSpanInk(const BitPlane& plane, std::int32_t r, std::int32_t first,
                        std::int32_t last) {
  const std::int32_t firstByte = first >> 3;
  const std::int32_t lastByte = last >> 3;
  const auto firstMask = static_cast<std::uint8_t>(0xFFu >> (first & 7));
  const auto lastMask = static_cast<std::uint8_t>(0xFFu << (7 - (last & 7)));
  if (firstByte == lastByte) return InkPixels(ByteAt(plane, r, firstByte) & firstMask & lastMask);
  std::int64_t ink = InkPixels(ByteAt(plane, r, firstByte) & firstMask);
  std::int32_t c = firstByte + 1;
  for (; c + 8 <= lastByte; c += 8) ink += InkPixelsOfWord(EightBytesAt(plane, r, c));
  for (; c < lastByte; ++c) ink += InkPixels(ByteAt(plane, r, c));
  return ink + InkPixels(ByteAt(plane, r, lastByte) & lastMask);
}

}  // namespace

BoxInk CountBoxInk(const BitPlane& workImage, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                   std::int32_t rows) {
  BoxInk count;
  if (x1 <= x0 || rows <= 0) return count;
  count.total = static_cast<std::int64_t>(x1 - x0) * rows;
  // Only the part inside the plane can hold ink.
  const std::int32_t first = std::max(x0, 0);
  const std::int32_t last = std::min(x1 - 1, 8 * workImage.stride - 1);
  const std::int32_t top = std::max(y0 - rows + 1, 0);
  const std::int32_t bottom = std::min(y0, workImage.height - 1);
  if (first > last) return count;
  for (std::int32_t r = top; r <= bottom; ++r) count.ink += RowSpanInk(workImage, r, first, last);
  return count;
}

BoxInk CountBoxInkByPixel(const BitPlane& workImage, std::int32_t x0, std::int32_t x1,
                          std::int32_t y0, std::int32_t rows) {
  BoxInk count;
  for (std::int32_t x = x0; x < x1; ++x) {
    for (std::int32_t r = y0; r > y0 - rows; --r) {
      ++count.total;
      if (TestBitOrClear(workImage, x, r)) ++count.ink;
    }
  }
  return count;
}

}  // namespace ostrel::engine
