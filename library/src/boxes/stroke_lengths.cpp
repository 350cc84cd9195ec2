// SPDX-License-Identifier: Apache-2.0
#include "boxes/stroke_lengths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "boxes/column_walk.h"
#include "boxes/stroke_direction.h"

namespace ostrel::engine {
namespace {

std::int32_t KeptOrZero(std::int32_t length) {
  return length > kMaxDroppedStrokeLength ? length : 0;
}

// Row offset of window column j from the line's left end, truncated toward zero.
std::int32_t ColumnOffset(std::int32_t j, double slope) {
  return static_cast<std::int32_t>(j * slope);
}

// Whether a kept stroke may start at `startRow` in the direction: it covers
// its first ink row r0 (within five rows of the start) and ten rows more
// beyond it, all counted, so the row ten beyond the start must be counted.
template <typename Direction>
bool MayKeepStroke(std::int32_t startRow, std::int32_t height) {
  return Direction::Counts(startRow + Direction::kStep * kMaxDroppedStrokeLength, height);
}

// The columns of `byteColumn` (one bit each, mask 0x80 the leftmost) that
// may hold a kept stroke from `startRow` in the direction, with `Read(r)`
// giving the bytes of row r. A kept stroke starts at a row r0 within five
// rows of the start and covers r0 and ten rows beyond it, so it always covers
// the rows 5 to 10 beyond the start: a column whose bit is clear in the AND
// of those six rows cannot keep a stroke.
template <typename Direction, typename Bits, typename Read>
Bits CandidateColumns(std::int32_t startRow, std::int32_t height, Read read) {
  if (!MayKeepStroke<Direction>(startRow, height)) return 0;
  // Rows taken from the top of the span down, whichever the direction.
  const std::int32_t nearRow = startRow + Direction::kStep * kMaxSkippedWhiteRows;
  const std::int32_t farRow = startRow + Direction::kStep * kMaxDroppedStrokeLength;
  Bits all = static_cast<Bits>(~Bits{0});
  for (std::int32_t r = std::min(nearRow, farRow); r <= std::max(nearRow, farRow) && all != 0;
       ++r) {
    all &= read(r);
  }
  return all;
}

// The candidate columns of one WorkImage byte, upward and downward.
struct StrokeCandidates {
  std::uint8_t up = 0;
  std::uint8_t down = 0;
};

StrokeCandidates FindCandidates(const BitPlane& workImage, std::int32_t byteColumn,
                                const ScanStartRows& start) {
  const auto read = [&](std::int32_t r) { return ByteAt(workImage, r, byteColumn); };
  return {CandidateColumns<Upward, std::uint8_t>(start.up, workImage.height, read),
          CandidateColumns<Downward, std::uint8_t>(start.down, workImage.height, read)};
}

// The candidates of the eight bytes from `byteColumn` on, which share their
// start rows: the same ANDs as FindCandidates, a word at a time. Byte k of
// each array belongs to byte column byteColumn + k; all eight bytes must lie
// inside the row.
struct WordCandidates {
  std::array<std::uint8_t, 8> up{};
  std::array<std::uint8_t, 8> down{};

  bool AnyColumn() const {
    std::uint64_t upWord;
    std::uint64_t downWord;
    std::memcpy(&upWord, up.data(), sizeof upWord);
    std::memcpy(&downWord, down.data(), sizeof downWord);
    return (upWord | downWord) != 0;
  }
};

WordCandidates FindWordCandidates(const BitPlane& workImage, std::int32_t byteColumn,
                                  const ScanStartRows& start) {
  const auto read = [&](std::int32_t r) { return EightBytesAt(workImage, r, byteColumn); };
  const auto up = CandidateColumns<Upward, std::uint64_t>(start.up, workImage.height, read);
  const auto down = CandidateColumns<Downward, std::uint64_t>(start.down, workImage.height, read);
  WordCandidates found;
  std::memcpy(found.up.data(), &up, sizeof up);
  std::memcpy(found.down.data(), &down, sizeof down);
  return found;
}

// StrokeLength for a start row inside the image, stepping a cursor by rows.
template <typename Direction>
std::int32_t WalkStroke(const BitPlane& workImage, std::int32_t x, std::int32_t startRow) {
  const std::int32_t height = workImage.height;
  std::int32_t r = startRow;
  BitCursor at = BitCursor::At(workImage, x, r);
  for (std::int32_t skipped = 0;
       skipped < kMaxSkippedWhiteRows && Direction::Counts(r, height) && !at.Test(workImage);
       ++skipped) {
    r += Direction::kStep;
    Direction::Step(at, workImage.stride);
  }
  std::int32_t length = 0;
  while (Direction::Counts(r, height) && at.Test(workImage)) {
    ++length;
    r += Direction::kStep;
    Direction::Step(at, workImage.stride);
  }
  return length;
}

// Stores the length of window column j when it is kept; a dropped stroke
// leaves the 0 the column holds.
void StoreIfKept(std::vector<std::int32_t>& lengths, std::int32_t j, std::int32_t length) {
  if (length > kMaxDroppedStrokeLength) lengths[static_cast<std::size_t>(j)] = length;
}

// WalkStroke for every column of `columns` at once, the eight columns of byte
// `byteColumn` being window columns firstJ to firstJ + 7: stores the kept
// lengths. A column stops at a white row or where rows are no longer counted.
template <typename Direction>
void WalkTogether(const BitPlane& workImage, std::int32_t byteColumn, std::int32_t startRow,
                  std::uint8_t columns, std::int32_t firstJ, std::vector<std::int32_t>& lengths) {
  const auto store = [&](int i, std::int32_t /*r*/, std::int32_t counted) {
    StoreIfKept(lengths, firstJ + i, counted);
  };
  WalkColumnsTogether<Direction>(workImage, byteColumn, startRow, columns, store, store);
}

// Lengths of the eight columns of one byte from window column firstJ on,
// which share their start rows; only the candidate columns are walked.
inline void MeasureByte(const BitPlane& workImage, std::int32_t byteColumn,
                        const ScanStartRows& start, const StrokeCandidates& candidates,
                        std::int32_t firstJ, std::vector<std::int32_t>& up,
                        std::vector<std::int32_t>& down) {
  // The common case, no stroke here, leaves the zeros.
  if (candidates.up != 0) {
    WalkTogether<Upward>(workImage, byteColumn, start.up, candidates.up, firstJ, up);
  }
  if (candidates.down != 0) {
    WalkTogether<Downward>(workImage, byteColumn, start.down, candidates.down, firstJ, down);
  }
}

}  // namespace

void MeasureStrokes(const BitPlane& workImage, const LineSegment& line, const TickWindow& window,
                    double slope, std::vector<std::int32_t>& up, std::vector<std::int32_t>& down) {
  std::int32_t firstJ = 0;
  while (firstJ < window.columnCount) {
    const std::int32_t byteColumn = window.startByte + firstJ / 8;
    const std::int32_t firstOffset = ColumnOffset(firstJ, slope);
    // The offset is monotonic in j: equal at both ends of a stretch of
    // columns, it is shared by all of them, and so are their start rows.
    // Sixty-four such columns inside the window and the row get their
    // candidates from one word per row.
    if (firstJ + 64 <= window.columnCount && byteColumn + 8 <= workImage.stride &&
        ColumnOffset(firstJ + 63, slope) == firstOffset) {
      const ScanStartRows start =
          StartRows(workImage.height, line.leftY, firstOffset, line.thickness);
      const WordCandidates candidates = FindWordCandidates(workImage, byteColumn, start);
      if (candidates.AnyColumn()) {
        for (std::size_t k = 0; k < 8; ++k) {
          MeasureByte(workImage, byteColumn + static_cast<std::int32_t>(k), start,
                      {candidates.up[k], candidates.down[k]},
                      firstJ + 8 * static_cast<std::int32_t>(k), up, down);
        }
      }  // else the common case: no stroke in all 64 columns
      firstJ += 64;
      continue;
    }
    if (ColumnOffset(firstJ + 7, slope) == firstOffset) {
      const ScanStartRows start =
          StartRows(workImage.height, line.leftY, firstOffset, line.thickness);
      MeasureByte(workImage, byteColumn, start, FindCandidates(workImage, byteColumn, start),
                  firstJ, up, down);
      firstJ += 8;
      continue;
    }
    // The offset steps inside this byte: each column with its own start rows.
    for (std::int32_t bit = 0; bit < 8; ++bit) {
      const std::uint8_t mask = MaskOf(bit);
      const std::int32_t j = firstJ + bit;
      const std::int32_t x = window.FirstX() + j;
      const ScanStartRows start =
          StartRows(workImage.height, line.leftY, ColumnOffset(j, slope), line.thickness);
      const StrokeCandidates candidates = FindCandidates(workImage, byteColumn, start);
      const auto at = static_cast<std::size_t>(j);
      up[at] =
          (candidates.up & mask) != 0 ? KeptOrZero(WalkStroke<Upward>(workImage, x, start.up)) : 0;
      down[at] = (candidates.down & mask) != 0
                     ? KeptOrZero(WalkStroke<Downward>(workImage, x, start.down))
                     : 0;
    }
    firstJ += 8;
  }
}

void MeasureStrokesPlain(const BitPlane& workImage, const LineSegment& line,
                         const TickWindow& window, double slope, std::vector<std::int32_t>& up,
                         std::vector<std::int32_t>& down) {
  for (std::int32_t j = 0; j < window.columnCount; ++j) {
    const std::int32_t x = window.FirstX() + j;
    const std::int32_t offset = ColumnOffset(j, slope);
    const ScanStartRows start = StartRows(workImage.height, line.leftY, offset, line.thickness);
    const auto at = static_cast<std::size_t>(j);
    up[at] = KeptOrZero(UpLength(workImage, x, start.up));
    down[at] = KeptOrZero(DownLength(workImage, x, start.down));
  }
}

}  // namespace ostrel::engine
