// SPDX-License-Identifier: Apache-2.0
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

// Sum of the byte lanes of `lanes`, each at most 248: neighbouring lanes are
// added into 16-bit lanes (at most 496 each), whose sum (at most 1984) the
// multiplication gathers in the top 16 bits.
inline std::int64_t LaneSum(std::uint64_t lanes) {
  const std::uint64_t pairs = (lanes & 0x00FF00FF00FF00FFu) + ((lanes >> 8) & 0x00FF00FF00FF00FFu);
  return static_cast<std::int64_t>((pairs * 0x0001000100010001u) >> 48);
}

// Ink of row r from column first to last inclusive, a byte at a time.
std::int64_t RowSpanInkByByte(const BitPlane& plane, std::int32_t r, std::int32_t first,
                              std::int32_t last) {
  const std::int32_t firstByte = first >> 3;
  const std::int32_t lastByte = last >> 3;
  const auto firstMask = MaskFrom(first);
  const auto lastMask = MaskThrough(last);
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
  // The mask bytes in memory order, byte c of the row at index c - firstByte,
  // copied into the words whole: the machine's byte order puts each lane.
  std::array<std::uint8_t, 8 * SpanWords::kMaxWords> maskBytes{};
  const auto spanBytes = static_cast<std::size_t>(lastByte - firstByte + 1);
  std::fill_n(maskBytes.begin(), spanBytes, std::uint8_t{0xFF});
  maskBytes[0] &= MaskFrom(first);
  maskBytes[spanBytes - 1] &= MaskThrough(last);
  std::memcpy(words.masks.data(), maskBytes.data(), sizeof words.masks);
  return words;
}

// The part of a box region that lies inside the plane and can hold ink.
struct InkArea {
  std::int32_t first = 0;  // columns first to last
  std::int32_t last = -1;
  std::int32_t top = 0;  // rows top to bottom
  std::int32_t bottom = -1;

  bool empty() const { return first > last || top > bottom; }
  std::int64_t PixelsPerRow() const { return last - first + 1; }
};

InkArea InkAreaOf(const BitPlane& workImage, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                  std::int32_t rows) {
  InkArea area;
  area.first = std::max(x0, 0);
  area.last = std::min(x1 - 1, 8 * workImage.stride - 1);
  area.top = std::max(y0 - rows + 1, 0);
  area.bottom = std::min(y0, workImage.height - 1);
  return area;
}

// Ink of the area's rows r0 to r1 - 1 (at most 31 of them when `words` holds
// the span as words, so that no lane overflows).
std::int64_t BandInk(const BitPlane& workImage, const InkArea& area, const SpanWords& words,
                     std::int32_t r0, std::int32_t r1) {
  std::int64_t ink = 0;
  if (words.count == 0) {
    for (std::int32_t r = r0; r < r1; ++r) {
      ink += RowSpanInkByByte(workImage, r, area.first, area.last);
    }
    return ink;
  }
  // Per-byte counts gather in the lanes of one word per span word.
  std::array<std::uint64_t, SpanWords::kMaxWords> lanes{};
  for (std::int32_t r = r0; r < r1; ++r) {
    for (std::size_t w = 0; w < static_cast<std::size_t>(words.count); ++w) {
      const std::int32_t c = words.firstByte + 8 * static_cast<std::int32_t>(w);
      lanes[w] += ByteLaneInk(EightBytesAt(workImage, r, c) & words.masks[w]);
    }
  }
  for (std::uint64_t lane : lanes) ink += LaneSum(lane);
  return ink;
}

#ifdef OSTREL_POPCOUNT_INSTRUCTION
// BandInk over the span's `Count` words with the processor's population
// count, for any number of rows; only called where the processor has the
// instruction.
template <std::int32_t Count>
OSTREL_POPCOUNT_TARGET std::int64_t BandInkByPopCount(const BitPlane& workImage,
                                                      const SpanWords& words, std::int32_t r0,
                                                      std::int32_t r1) {
  std::int64_t ink = 0;
  for (std::int32_t r = r0; r < r1; ++r) {
    for (std::int32_t w = 0; w < Count; ++w) {
      ink += WordInkByInstruction(EightBytesAt(workImage, r, words.firstByte + 8 * w) &
                                  words.masks[static_cast<std::size_t>(w)]);
    }
  }
  return ink;
}

OSTREL_POPCOUNT_TARGET std::int64_t BandInkByPopCount(const BitPlane& workImage,
                                                      const SpanWords& words, std::int32_t r0,
                                                      std::int32_t r1) {
  static_assert(SpanWords::kMaxWords == 4, "one case per word count");
  switch (words.count) {
    case 1:
      return BandInkByPopCount<1>(workImage, words, r0, r1);
    case 2:
      return BandInkByPopCount<2>(workImage, words, r0, r1);
    case 3:
      return BandInkByPopCount<3>(workImage, words, r0, r1);
    default:
      return BandInkByPopCount<4>(workImage, words, r0, r1);
  }
}
#endif

// BandInk by the chosen method.
std::int64_t BandInkBy(InkCountMethod method, const BitPlane& workImage, const InkArea& area,
                       const SpanWords& words, std::int32_t r0, std::int32_t r1) {
#ifdef OSTREL_POPCOUNT_INSTRUCTION
  if (method == InkCountMethod::kPopCountInstruction && words.count != 0) {
    return BandInkByPopCount(workImage, words, r0, r1);
  }
#else
  (void)method;
#endif
  return BandInk(workImage, area, words, r0, r1);
}

// Rows counted between two looks at the verdict of IsInkShareAbove.
constexpr std::int32_t kRowsPerVerdictLook = 8;

// Whether `ink` pixels of `total` are above `share`: the quotient in double
// precision, compared as it stands (a multiplied-out comparison rounds
// differently at some totals).
bool ShareAbove(std::int64_t ink, std::int64_t total, double share) {
  return static_cast<double>(ink) / static_cast<double>(total) > share;
}

// The least ink count of `total` pixels (total > 0) that is above `share`,
// total + 1 when none is. The quotient grows with the count, so the verdict
// for any count is whether it reaches this one.
std::int64_t LeastInkAbove(std::int64_t total, double share) {
  const double estimate = share * static_cast<double>(total);
  std::int64_t ink = 0;
  if (estimate > 0.0) {
    ink = estimate < static_cast<double>(total) ? static_cast<std::int64_t>(estimate) : total;
  }
  while (ink > 0 && ShareAbove(ink - 1, total, share)) --ink;
  while (ink <= total && !ShareAbove(ink, total, share)) ++ink;
  return ink;
}

}  // namespace

BoxInk CountBoxInk(const BitPlane& workImage, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                   std::int32_t rows) {
  BoxInk count;
  if (x1 <= x0 || rows <= 0) return count;
  count.total = static_cast<std::int64_t>(x1 - x0) * rows;
  const InkArea area = InkAreaOf(workImage, x0, x1, y0, rows);
  if (area.empty()) return count;
  const SpanWords words = WordsOfSpan(workImage, area.first, area.last);
  for (std::int32_t r = area.top; r <= area.bottom; r += kRowsPerLaneSum) {
    count.ink += BandInk(workImage, area, words, r, std::min(area.bottom + 1, r + kRowsPerLaneSum));
  }
  return count;
}

bool IsInkCountMethodSupported(InkCountMethod method) {
  if (method == InkCountMethod::kByteLanes) return true;
  return HasPopCountInstruction();
}

bool IsInkShareAbove(const BitPlane& workImage, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                     std::int32_t rows, double share) {
  static const InkCountMethod fastest =
      IsInkCountMethodSupported(InkCountMethod::kPopCountInstruction)
          ? InkCountMethod::kPopCountInstruction
          : InkCountMethod::kByteLanes;
  return IsInkShareAbove(fastest, workImage, x0, x1, y0, rows, share);
}

bool IsInkShareAbove(InkCountMethod method, const BitPlane& workImage, std::int32_t x0,
                     std::int32_t x1, std::int32_t y0, std::int32_t rows, double share) {
  if (x1 <= x0 || rows <= 0) return false;  // nothing looked at
  const std::int64_t total = static_cast<std::int64_t>(x1 - x0) * rows;
  const std::int64_t needed = LeastInkAbove(total, share);
  const InkArea area = InkAreaOf(workImage, x0, x1, y0, rows);
  if (area.empty()) return needed == 0;
  const SpanWords words = WordsOfSpan(workImage, area.first, area.last);
  std::int64_t ink = 0;
  std::int64_t unseen = area.PixelsPerRow() * (area.bottom - area.top + 1);  // in-plane pixels
  for (std::int32_t r = area.top; r <= area.bottom; r += kRowsPerVerdictLook) {
    // Decided once the ink reaches the count, or can no longer reach it.
    if (ink >= needed) return true;
    if (ink + unseen < needed) return false;
    const std::int32_t end = std::min(area.bottom + 1, r + kRowsPerVerdictLook);
    ink += BandInkBy(method, workImage, area, words, r, end);
    unseen -= area.PixelsPerRow() * (end - r);
  }
  return ink >= needed;
}

BoxInk CountBoxInkPlain(const BitPlane& workImage, std::int32_t x0, std::int32_t x1,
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
