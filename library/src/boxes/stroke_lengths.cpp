#include "boxes/stroke_lengths.h"

#include <array>
#include <bit>
#include <cstring>

namespace ostrel::engine {
namespace {

// Rows a kept stroke covers at least.
constexpr std::int32_t kMinKeptStrokeLength = kMaxDroppedStrokeLength + 1;

std::int32_t KeptOrZero(std::int32_t length) {
  return length > kMaxDroppedStrokeLength ? length : 0;
}

// Row offset of window column j, truncated toward zero as the scan defines it.
std::int32_t ColumnOffset(std::int32_t j, double slope) {
  return static_cast<std::int32_t>(j * slope);
}

// The columns of one WorkImage byte that may hold a kept stroke, one bit each
// (mask 0x80 the leftmost column).
//
// Upward, a stroke is counted from the first ink row r0 of u, u - 1, ..., u - 5
// and is kept only when rows r0 down to r0 - 10 are ink and above row 0. Every
// such span contains rows u - 10 to u - 5, so a column whose bit is clear in
// the AND of those six rows cannot keep a stroke; none can when u < 11.
// Downward likewise: r0 lies in d .. d + 5, a kept stroke covers rows r0 to
// r0 + 10 inside the image, and so rows d + 5 to d + 10.
struct StrokeCandidates {
  std::uint8_t up = 0;
  std::uint8_t down = 0;
};

StrokeCandidates FindCandidates(const BitPlane& workImage, std::int32_t byteColumn,
                                const ScanStartRows& start) {
  StrokeCandidates found;
  if (start.up >= kMinKeptStrokeLength) {
    std::uint8_t all = 0xFF;
    for (std::int32_t r = start.up - kMaxDroppedStrokeLength;
         r <= start.up - kMaxSkippedWhiteRows && all != 0; ++r) {
      all &= ByteAt(workImage, r, byteColumn);
    }
    found.up = all;
  }
  if (start.down + kMaxDroppedStrokeLength < workImage.height) {
    std::uint8_t all = 0xFF;
    for (std::int32_t r = start.down + kMaxSkippedWhiteRows;
         r <= start.down + kMaxDroppedStrokeLength && all != 0; ++r) {
      all &= ByteAt(workImage, r, byteColumn);
    }
    found.down = all;
  }
  return found;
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
  WordCandidates found;
  if (start.up >= kMinKeptStrokeLength) {
    std::uint64_t all = ~std::uint64_t{0};
    for (std::int32_t r = start.up - kMaxDroppedStrokeLength;
         r <= start.up - kMaxSkippedWhiteRows && all != 0; ++r) {
      all &= EightBytesAt(workImage, r, byteColumn);
    }
    std::memcpy(found.up.data(), &all, sizeof all);
  }
  if (start.down + kMaxDroppedStrokeLength < workImage.height) {
    std::uint64_t all = ~std::uint64_t{0};
    for (std::int32_t r = start.down + kMaxSkippedWhiteRows;
         r <= start.down + kMaxDroppedStrokeLength && all != 0; ++r) {
      all &= EightBytesAt(workImage, r, byteColumn);
    }
    std::memcpy(found.down.data(), &all, sizeof all);
  }
  return found;
}

// UpLength for a start row inside the image, stepping a cursor by rows.
std::int32_t WalkUp(const BitPlane& workImage, std::int32_t x, std::int32_t startRow) {
  std::int32_t r = startRow;
  BitCursor at = BitCursor::At(workImage, x, r);
  for (std::int32_t skipped = 0; skipped < kMaxSkippedWhiteRows && r > 0 && !at.Test(workImage);
       ++skipped) {
    --r;
    at.PreviousRow(workImage.stride);
  }
  std::int32_t length = 0;
  while (r > 0 && at.Test(workImage)) {
    ++length;
    --r;
    at.PreviousRow(workImage.stride);
  }
  return length;
}

// DownLength for a start row inside the image, stepping a cursor by rows.
std::int32_t WalkDown(const BitPlane& workImage, std::int32_t x, std::int32_t startRow) {
  std::int32_t r = startRow;
  BitCursor at = BitCursor::At(workImage, x, r);
  for (std::int32_t skipped = 0;
       skipped < kMaxSkippedWhiteRows && r < workImage.height && !at.Test(workImage); ++skipped) {
    ++r;
    at.NextRow(workImage.stride);
  }
  std::int32_t length = 0;
  while (r < workImage.height && at.Test(workImage)) {
    ++length;
    ++r;
    at.NextRow(workImage.stride);
  }
  return length;
}

// Stores the length of window column j when it is kept; a dropped stroke
// leaves the 0 the column holds.
void StoreIfKept(std::vector<std::int32_t>& lengths, std::int32_t j, std::int32_t length) {
  if (length > kMaxDroppedStrokeLength) lengths[static_cast<std::size_t>(j)] = length;
}

// Calls `visit(i)` for each set bit of `bits`, i = 0 for mask 0x80.
template <typename Visit>
void ForEachColumn(std::uint32_t bits, Visit visit) {
  while (bits != 0) {
    const int i = std::countl_zero(static_cast<std::uint8_t>(bits));
    visit(i);
    bits &= ~(0x80u >> i);
  }
}

// Rows the walks below pass with one test.
constexpr std::int32_t kRowsPerPass = 8;

// The AND of byte column c in the kRowsPerPass rows from r on, stepping `Step`
// rows; all of them must lie inside the plane.
template <std::int32_t Step>
std::uint32_t BytesOfRowsAnded(const ConstByteView& bytes, std::int32_t r, std::int32_t c) {
  std::uint32_t all = 0xFF;
  for (std::int32_t k = 0; k < kRowsPerPass; ++k) all &= bytes.At(r + Step * k, c);
  return all;
}

// WalkUp for every column of `columns` at once, the eight columns of byte
// `byteColumn` being window columns firstJ to firstJ + 7: stores the kept
// lengths. A column skips white rows from `startRow` (at most five, row
// `startRow - 5` the last one tested), counts from its first ink row, and
// stops at a white row or at row 0.
void WalkUpTogether(const BitPlane& workImage, std::int32_t byteColumn, std::int32_t startRow,
                    std::uint8_t columns, std::int32_t firstJ, std::vector<std::int32_t>& up) {
  const ConstByteView bytes(workImage);
  std::array<std::int32_t, 8> countFrom{};  // first counted row of column i (mask 0x80 >> i)
  std::uint32_t skipping = columns;
  std::uint32_t counting = 0;
  const std::int32_t lastSkipRow = startRow - kMaxSkippedWhiteRows;
  std::int32_t r = startRow;
  for (; (skipping | counting) != 0 && r > 0; --r) {
    // Once every column counts, pass the rows where all of them hold ink,
    // eight to a test while all eight lie below row 0.
    if (skipping == 0) {
      while (r >= kRowsPerPass &&
             (BytesOfRowsAnded<-1>(bytes, r, byteColumn) & counting) == counting) {
        r -= kRowsPerPass;
      }
      while (r > 0 && (bytes.At(r, byteColumn) & counting) == counting) --r;
    }
    if (r == 0) break;
    const std::uint32_t ink = ByteAt(workImage, r, byteColumn);
    ForEachColumn(counting & ~ink, [&](int i) { StoreIfKept(up, firstJ + i, countFrom[i] - r); });
    const std::uint32_t starting = skipping & ink;
    ForEachColumn(starting, [&](int i) { countFrom[i] = r; });
    counting = (counting & ink) | starting;
    skipping &= ~ink;
    if (r == lastSkipRow) skipping = 0;
  }
  ForEachColumn(counting, [&](int i) { StoreIfKept(up, firstJ + i, countFrom[i] - r); });
}

// WalkDown for every column of `columns` at once, likewise downward to the
// image's last row.
void WalkDownTogether(const BitPlane& workImage, std::int32_t byteColumn, std::int32_t startRow,
                      std::uint8_t columns, std::int32_t firstJ, std::vector<std::int32_t>& down) {
  const ConstByteView bytes(workImage);
  std::array<std::int32_t, 8> countFrom{};
  std::uint32_t skipping = columns;
  std::uint32_t counting = 0;
  const std::int32_t lastSkipRow = startRow + kMaxSkippedWhiteRows;
  std::int32_t r = startRow;
  for (; (skipping | counting) != 0 && r < workImage.height; ++r) {
    if (skipping == 0) {
      while (r + kRowsPerPass <= workImage.height &&
             (BytesOfRowsAnded<1>(bytes, r, byteColumn) & counting) == counting) {
        r += kRowsPerPass;
      }
      while (r < workImage.height && (bytes.At(r, byteColumn) & counting) == counting) ++r;
    }
    if (r == workImage.height) break;
    const std::uint32_t ink = ByteAt(workImage, r, byteColumn);
    ForEachColumn(counting & ~ink, [&](int i) { StoreIfKept(down, firstJ + i, r - countFrom[i]); });
    const std::uint32_t starting = skipping & ink;
    ForEachColumn(starting, [&](int i) { countFrom[i] = r; });
    counting = (counting & ink) | starting;
    skipping &= ~ink;
    if (r == lastSkipRow) skipping = 0;
  }
  ForEachColumn(counting, [&](int i) { StoreIfKept(down, firstJ + i, r - countFrom[i]); });
}

// Lengths of the eight columns of one byte from window column firstJ on,
// which share their start rows; only the candidate columns are walked.
inline void MeasureByte(const BitPlane& workImage, std::int32_t byteColumn,
                        const ScanStartRows& start, const StrokeCandidates& candidates,
                        std::int32_t firstJ, std::vector<std::int32_t>& up,
                        std::vector<std::int32_t>& down) {
  // The common case, no stroke here, leaves the zeros.
  if (candidates.up != 0)
    WalkUpTogether(workImage, byteColumn, start.up, candidates.up, firstJ, up);
  if (candidates.down != 0) {
    WalkDownTogether(workImage, byteColumn, start.down, candidates.down, firstJ, down);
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
      const auto mask = static_cast<std::uint8_t>(0x80u >> bit);
      const std::int32_t j = firstJ + bit;
      const std::int32_t x = window.FirstX() + j;
      const ScanStartRows start =
          StartRows(workImage.height, line.leftY, ColumnOffset(j, slope), line.thickness);
      const StrokeCandidates candidates = FindCandidates(workImage, byteColumn, start);
      const auto at = static_cast<std::size_t>(j);
      up[at] = (candidates.up & mask) != 0 ? KeptOrZero(WalkUp(workImage, x, start.up)) : 0;
      down[at] = (candidates.down & mask) != 0 ? KeptOrZero(WalkDown(workImage, x, start.down)) : 0;
    }
    firstJ += 8;
  }
}

void MeasureStrokesByColumn(const BitPlane& workImage, const LineSegment& line,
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
