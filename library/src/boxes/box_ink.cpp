#include "boxes/box_ink.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/pop_count.h"

namespace ostrel::engine {
namespace {

// Rows whose per-byte ink counts (at most 8 each) can be summed in the byte
// lanes of a word before a lane could overflow: 31 * 8 = 248 < 256.
constexpr std::int32_t kRowsPerLaneSum = 31;

// Ink pixels of each byte of `word`, one count per byte lane.
inline std::uint64_t LaneInk(std::uint64_t word) {
  std::uint64_t v = word - ((word >> 1) & 0x5555555555555555u);
  v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
  return (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
}

// Sum of the byte lanes of `lanes`.
inline std::int64_t LaneSum(std::uint64_t lanes) {
  std::int64_t sum = 0;
  for (int i = 0; i < 8; ++i) sum += static_cast<std::int64_t>((lanes >> (8 * i)) & 0xFFu);
  return sum;
}

// Ink of row r from column first to last inclusive, a byte at a time.
std::int64_t RowSpanInkByByte(const BitPlane& plane, std::int32_t r, std::int32_t first,
                              std::int32_t last) {
  const std::int32_t firstByte = first >> 3;
  const std::int32_t lastByte = last >> 3;
  const auto firstMask = static_cast<std::uint8_t>(0xFFu >> (first & 7));
  const auto lastMask = static_cast<std::uint8_t>(0xFFu << (7 - (last & 7)));
  if (firstByte == lastByte) return InkPixels(ByteAt(plane, r, firstByte) & firstMask & lastMask);
  std::int64_t ink = InkPixels(ByteAt(plane, r, firstByte) & firstMask);
  for (std::int32_t c = firstByte + 1; c < lastByte; ++c) ink += InkPixels(ByteAt(plane, r, c));
  return ink + InkPixels(ByteAt(plane, r, lastByte) & lastMask);
}

// Words of the column span that is counted: the bytes firstByte to lastByte
// in words of eight, each with the mask of the pixels that belong to the span.
struct SpanWords {
  static constexpr std::int32_t kMaxWords = 4;
  std::int32_t firstByte = 0;
  std::int32_t count = 0;
  std::array<std::uint64_t, kMaxWords> masks{};
};

// The span as words, or count 0 when it is too wide or its last word would
// reach past the row: those spans are counted a byte at a time.
SpanWords WordsOfSpan(const BitPlane& plane, std::int32_t first, std::int32_t last) {
  SpanWords words;
  const std::int32_t firstByte = first >> 3;
  const std::int32_t lastByte = last >> 3;
  const std::int32_t count = (lastByte - firstByte) / 8 + 1;
  if (count > SpanWords::kMaxWords || firstByte + 8 * count > plane.stride) return words;
  words.firstByte = firstByte;
  words.count = count;
  for (std::int32_t c = firstByte; c <= lastByte; ++c) {
    std::uint8_t mask = 0xFF;
    if (c == firstByte) mask &= static_cast<std::uint8_t>(0xFFu >> (first & 7));
    if (c == lastByte) mask &= static_cast<std::uint8_t>(0xFFu << (7 - (last & 7)));
    // Byte c sits in lane (c - firstByte) % 8 of its word in memory order;
    // the lane's place in the integer depends on the machine's byte order.
    std::uint8_t laneBytes[8] = {};
    std::memcpy(laneBytes, &words.masks[static_cast<std::size_t>((c - firstByte) / 8)], 8);
    laneBytes[(c - firstByte) % 8] = mask;
    std::memcpy(&words.masks[static_cast<std::size_t>((c - firstByte) / 8)], laneBytes, 8);
  }
  return words;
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

  const SpanWords words = WordsOfSpan(workImage, first, last);
  if (words.count == 0) {
    for (std::int32_t r = top; r <= bottom; ++r) {
      count.ink += RowSpanInkByByte(workImage, r, first, last);
    }
    return count;
  }
  // Per-byte counts gather in the lanes of one word per span word over up to
  // 31 rows, then the lanes are added up.
  std::int32_t r = top;
  while (r <= bottom) {
    const std::int32_t end = std::min(bottom + 1, r + kRowsPerLaneSum);
    std::array<std::uint64_t, SpanWords::kMaxWords> lanes{};
    for (; r < end; ++r) {
      for (std::size_t w = 0; w < static_cast<std::size_t>(words.count); ++w) {
        const std::int32_t c = words.firstByte + 8 * static_cast<std::int32_t>(w);
        lanes[w] += LaneInk(EightBytesAt(workImage, r, c) & words.masks[w]);
      }
    }
    for (std::uint64_t lane : lanes) count.ink += LaneSum(lane);
  }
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
