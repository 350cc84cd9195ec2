// SPDX-License-Identifier: Apache-2.0
#include "enhanced/enhanced_strokes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "boxes/column_walk.h"
#include "boxes/stroke_direction.h"
#include "enhanced/enhanced.h"

namespace ostrel::engine {
namespace {

// Which way a wall square to the line drifts per row going down on a page
// that slopes `slope` rows per column: against the slope.
std::int32_t DownSide(double slope) {
  return slope > 0 ? -1 : (slope < 0 ? 1 : 0);
}

std::int32_t KeptOrZero(std::int32_t length) {
  return length > kMaxDroppedStrokeLength ? length : 0;
}

// Row offset of window column j from the line's left end, truncated toward zero.
std::int32_t ColumnOffset(std::int32_t j, double slope) {
  return static_cast<std::int32_t>(j * slope);
}

// The first column after j, up to `limit`, whose offset differs from j's
// (the offset being monotonic in the column).
std::int32_t EndOfOffset(std::int32_t j, std::int32_t limit, double slope) {
  const std::int32_t offset = ColumnOffset(j, slope);
  // Most stretches of a near-level line hold one offset throughout.
  if (ColumnOffset(limit - 1, slope) == offset) return limit;
  std::int32_t low = j;  // the last column known to share the offset
  std::int32_t high = limit;
  while (high - low > 1) {
    const std::int32_t middle = low + (high - low) / 2;
    if (ColumnOffset(middle, slope) == offset) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return high;
}

// The columns `from` to `to` - 1 of a byte (column 0 at mask 0x80), both
// clamped to the byte.
std::uint8_t ColumnsBetween(std::int32_t from, std::int32_t to) {
  const std::int32_t first = std::max(from, 0);
  const std::int32_t end = std::min(to, 8);
  if (first >= end) return 0;
  return static_cast<std::uint8_t>((0xFFu >> first) & (0xFFu << (8 - end)));
}

// Where one column's measurement in one direction starts.
struct Measurement {
  std::int32_t startRow = 0;
  std::int32_t side = 0;  // StrokeLengthEnhanced's side
};

// Bridging rows beyond which the measurement leaves every bridge to
// StrokeLengthEnhanced instead of looking for ink itself.
constexpr std::int32_t kMostTestedBridgeRows = 16;

// The rows the candidate test may read, from the start row on: the white rows
// a measurement may skip, then the rows its stroke must count in the same
// column before it may bridge, or the rows a next dot may start in.
constexpr std::int32_t kMostTestedRows =
    kMaxSkippedWhiteRows + kRowsBeforeBridging + kMostTestedBridgeRows;

// The columns of a byte or a word (one bit each, `Read(r)` giving the bits
// of row r) that may keep a stroke. A stroke skips white rows from the start
// row, at most kMaxSkippedWhiteRows of them, and starts counting at its first
// ink row (or at the row after the skipped ones). Until it has counted
// kRowsBeforeBridging ink rows in the start column, the first white row ends
// it, and a stroke of so few rows is dropped, unless (`dotReach` above 0) it
// is the first dot of a dotted wall, whose next dot starts within dotReach
// rows after a dot of fewer than kRowsBeforeBridging rows. So a column keeps
// a stroke only where its first ink row within the skip begins
// kRowsBeforeBridging ink rows, or has ink again 2 to 1 + kRowsBeforeBridging
// + dotReach rows after it; every other column is clear in the result. Where
// some tested row is not counted, every column is a candidate: the walk
// decides.
template <typename Direction, typename Bits, typename Read>
Bits CandidateColumns(std::int32_t startRow, std::int32_t height, std::int32_t dotReach,
                      Read read) {
  constexpr std::int32_t kStep = Direction::kStep;
  constexpr auto kAll = static_cast<Bits>(~Bits{0});
  if (dotReach > kMostTestedBridgeRows) return kAll;
  const std::int32_t tested = kMaxSkippedWhiteRows + kRowsBeforeBridging + dotReach;
  if (!Direction::Counts(startRow + kStep * (tested - 1), height)) return kAll;
  // No initializers: the rows are filled only as far as the test reads.
  std::array<Bits, kMostTestedRows> rows;
  Bits inkWithinSkip = 0;
  for (std::int32_t k = 0; k <= kMaxSkippedWhiteRows; ++k) {
    rows[k] = read(startRow + kStep * k);
    inkWithinSkip |= rows[k];
  }
  if (inkWithinSkip == 0) return 0;  // no column starts counting: the common case
  for (std::int32_t k = kMaxSkippedWhiteRows + 1; k < tested; ++k) {
    rows[k] = read(startRow + kStep * k);
  }
  Bits stillWhite = kAll;  // columns without ink in rows 0 to k - 1
  Bits candidates = 0;
  for (std::int32_t k = 0; k <= kMaxSkippedWhiteRows; ++k) {
    const auto starting = static_cast<Bits>(stillWhite & rows[k]);
    if (starting != 0) {
      Bits run = starting;
      if (dotReach > 0) {
        // Every run of kRowsBeforeBridging rows has ink again 2 rows on.
        Bits again = 0;
        for (std::int32_t i = 2; i < kRowsBeforeBridging + dotReach; ++i) again |= rows[k + i];
        run &= again;
      } else {
        for (std::int32_t i = 1; i < kRowsBeforeBridging; ++i) run &= rows[k + i];
      }
      candidates |= run;
    }
    stillWhite &= static_cast<Bits>(~rows[k]);
  }
  return candidates;
}

// The last row, from the start row, that a stroke not yet kept may still
// count: a stroke that counts its first ink row at the last skipped row and
// ten more is kept.
constexpr std::int32_t kLastFollowedRow = kMaxSkippedWhiteRows + kMaxDroppedStrokeLength;
// Rows beyond a followed row the test may read: a bridge, or the dots of a
// dotted wall.
constexpr std::int32_t kMostFollowedDotRows = kMostTestedBridgeRows + kLongestDot;

// How a stroke that counted enough rows may go on past a white row: over up
// to `bridgeRows` white rows in its column, or `side` columns aside in the
// white row itself (0: never aside). With `dotted`, a shorter stroke may go
// on as the first dot of a dotted wall.
struct BridgeReach {
  std::int32_t bridgeRows = 0;
  std::int32_t side = 0;
  bool dotted = false;

  // Rows after a short first dot in which its next dot may start.
  std::int32_t DotReach() const { return dotted ? bridgeRows : 0; }
};

// The columns of `Bits` bytes from byte column `byteColumn` on in row r, the
// first column in the top bit.
template <typename Bits>
Bits ReadColumnInk(const BitPlane& workImage, std::int32_t r, std::int32_t byteColumn) {
  if constexpr (sizeof(Bits) == 8) {
    return SwapColumnOrder(EightBytesAt(workImage, r, byteColumn));
  } else {
    return ByteAt(workImage, r, byteColumn);
  }
}

// For each column of `ink` (row r as ReadColumnInk reads it), the ink of the
// column `side` away; the columns beyond both ends read from the bytes next
// to them. 0 throughout for side 0.
template <typename Bits>
Bits InkAside(const BitPlane& workImage, std::int32_t r, std::int32_t byteColumn, Bits ink,
              std::int32_t side) {
  constexpr int kBits = 8 * sizeof(Bits);
  if (side < 0) {  // the column before each, the first one's from the byte before
    const auto before = static_cast<Bits>(ByteOrZero(workImage, r, byteColumn - 1) & 1);
    return static_cast<Bits>(ink >> 1 | before << (kBits - 1));
  }
  if (side > 0) {  // the column after each, the last one's from the byte after
    const auto after = static_cast<Bits>(
        ByteOrZero(workImage, r, byteColumn + static_cast<std::int32_t>(sizeof(Bits))) >> 7);
    return static_cast<Bits>(ink << 1 | after);
  }
  return 0;
}

// Rows from a short dot's end that ShortNextDots reads.
inline std::int32_t NextDotRows(std::int32_t maxGap) {
  return maxGap + kLongestDot;
}

// Of `columns`, white in rows[0] (the row after a short first dot), those
// whose next ink, within maxGap rows, begins a dot of at most kLongestDot
// rows, as the next dot of a dotted wall must (StartsDottedWall).
// rows[0] to rows[NextDotRows(maxGap)] must be read.
template <typename Bits>
Bits ShortNextDots(const Bits* rows, Bits columns, std::int32_t maxGap) {
  Bits seen = 0;  // columns with ink in rows 1 to i - 1
  Bits found = 0;
  for (std::int32_t i = 1; i <= maxGap; ++i) {
    const auto first = static_cast<Bits>(rows[i] & ~seen);
    Bits endsWithin = 0;  // a white row in the dot's next kLongestDot rows
    for (std::int32_t l = 1; l <= kLongestDot; ++l) endsWithin |= static_cast<Bits>(~rows[i + l]);
    found |= first & endsWithin;
    seen |= rows[i];
  }
  return found & columns;
}

// The columns (first column in the top bit) that may keep a stroke, found by
// following every column at once as StrokeLengthEnhanced counts it, up to
// where a stroke is kept: a column is kept when it counts eleven rows without
// a white one; it ends at a white row before kRowsBeforeBridging counted
// rows (unless `reach.dotted` and a next dot of at most kLongestDot rows
// starts in its own column within reach.bridgeRows: a dotted wall), and at
// one that BridgeWhiteRow cannot
// cross (no ink aside in that row, none in its column in the rows of a
// bridge); every other column may bridge and is a candidate. Every column
// when some row the test needs is not counted.
template <typename Direction, typename Bits>
Bits FollowedCandidates(const BitPlane& workImage, std::int32_t byteColumn, std::int32_t startRow,
                        const BridgeReach& reach) {
  constexpr std::int32_t kStep = Direction::kStep;
  constexpr auto kAll = static_cast<Bits>(~Bits{0});
  const std::int32_t bridgeRows = reach.bridgeRows;
  if (bridgeRows > kMostTestedBridgeRows ||
      !Direction::Counts(startRow + kStep * (kLastFollowedRow + bridgeRows), workImage.height)) {
    return kAll;
  }
  // Rows are read as the test gets to them: most columns end within a few.
  // No initializers: the rows are filled only as far as the test reads.
  std::array<Bits, kLastFollowedRow + kMostFollowedDotRows + 1> rows;
  std::int32_t rowsRead = 0;
  const auto readTo = [&](std::int32_t last) {
    for (; rowsRead <= last; ++rowsRead) {
      rows[static_cast<std::size_t>(rowsRead)] =
          ReadColumnInk<Bits>(workImage, startRow + kStep * rowsRead, byteColumn);
    }
  };
  std::array<Bits, kMaxSkippedWhiteRows + 1> startedAt{};  // columns whose first counted row is k
  Bits skipping = kAll;
  Bits counting = 0;
  Bits candidates = 0;
  for (std::int32_t k = 0; k <= kLastFollowedRow; ++k) {
    readTo(k);
    const Bits ink = rows[static_cast<std::size_t>(k)];
    const auto stopping = static_cast<Bits>(counting & ~ink);
    if (stopping != 0) {
      // Ink in the rows of a bridge, in each column's own.
      readTo(k + bridgeRows);
      Bits ahead = 0;
      for (std::int32_t g = 1; g <= bridgeRows; ++g) ahead |= rows[static_cast<std::size_t>(k + g)];
      const auto crossing = static_cast<Bits>(
          ahead | InkAside<Bits>(workImage, startRow + kStep * k, byteColumn, ink, reach.side));
      // Columns that counted enough rows to bridge: those that started
      // kRowsBeforeBridging rows back or earlier.
      for (std::int32_t j = 0; j <= std::min(k - kRowsBeforeBridging, kMaxSkippedWhiteRows); ++j) {
        candidates |= stopping & startedAt[static_cast<std::size_t>(j)] & crossing;
      }
      if (reach.dotted) {
        // Columns too short to bridge but for the dots of a dotted wall.
        Bits tooShort = 0;
        for (std::int32_t j = std::max(k - kRowsBeforeBridging + 1, 0);
             j <= std::min(k - 1, kMaxSkippedWhiteRows); ++j) {
          tooShort |= stopping & startedAt[static_cast<std::size_t>(j)];
        }
        tooShort &= ahead;  // a next dot within a bridge
        const std::int32_t lastDotRow = k + NextDotRows(bridgeRows);
        if (tooShort != 0 && Direction::Counts(startRow + kStep * lastDotRow, workImage.height)) {
          readTo(lastDotRow);
          tooShort = ShortNextDots<Bits>(rows.data() + k, tooShort, bridgeRows);
        }
        candidates |= tooShort;
      }
    }
    counting &= ink;
    if (k <= kMaxSkippedWhiteRows) {
      const auto starting = static_cast<Bits>(skipping & ink);
      startedAt[static_cast<std::size_t>(k)] = starting;
      counting |= starting;
      skipping &= static_cast<Bits>(~ink);
    }
    // Columns that have now counted more rows than a dropped stroke has.
    const std::int32_t keptFrom = k - kMaxDroppedStrokeLength;
    if (keptFrom >= 0) {
      const Bits kept = counting & startedAt[static_cast<std::size_t>(keptFrom)];
      candidates |= kept;
      counting &= static_cast<Bits>(~kept);
    }
    if (k >= kMaxSkippedWhiteRows && counting == 0) break;  // every column decided
  }
  return candidates;
}

template <typename Direction>
std::uint8_t ByteCandidates(const BitPlane& workImage, std::int32_t byteColumn,
                            std::int32_t startRow, const BridgeReach& reach) {
  const std::uint8_t started = CandidateColumns<Direction, std::uint8_t>(
      startRow, workImage.height, reach.DotReach(),
      [&](std::int32_t r) { return ByteAt(workImage, r, byteColumn); });
  if (started == 0) return 0;
  return started &
         FollowedCandidates<Direction, std::uint8_t>(workImage, byteColumn, startRow, reach);
}

// The candidates of the eight bytes from `byteColumn` on, byte k of the
// result for byte column byteColumn + k; all eight must lie inside the row.
template <typename Direction>
std::array<std::uint8_t, 8> WordCandidates(const BitPlane& workImage, std::int32_t byteColumn,
                                           std::int32_t startRow, const BridgeReach& reach) {
  std::uint64_t word = CandidateColumns<Direction, std::uint64_t>(
      startRow, workImage.height, reach.DotReach(),
      [&](std::int32_t r) { return EightBytesAt(workImage, r, byteColumn); });
  if (word != 0) {
    // Back to memory order, as `word` is.
    word &= SwapColumnOrder(
        FollowedCandidates<Direction, std::uint64_t>(workImage, byteColumn, startRow, reach));
  }
  std::array<std::uint8_t, 8> bytes;
  std::memcpy(bytes.data(), &word, sizeof word);
  return bytes;
}

// A white row a stroke met with enough rows counted to bridge, and the
// length it had counted there.
struct BridgedRow {
  std::int32_t x;
  std::int32_t r;
  std::int32_t length;
};
inline constexpr std::size_t kMostBridgedRows = 32;
struct BridgedRows {
  std::array<BridgedRow, kMostBridgedRows> rows;
  std::size_t count = 0;
};

// BridgeWhiteRow for the white row r of column x, the common case of a
// stroke that has counted enough rows to bridge with every row of a bridge
// inside the plane read straight from the bytes.
template <typename Direction>
StrokeBridge BridgeFromColumn(const BitPlane& workImage, std::int32_t x, std::int32_t r,
                              std::int32_t length, std::int32_t side,
                              const EnhancedOptions& options) {
  constexpr std::int32_t kStep = Direction::kStep;
  const std::int32_t maxGap = BridgeRows(options);
  if (length < kRowsBeforeBridging || !Direction::Counts(r + kStep * maxGap, workImage.height)) {
    return BridgeWhiteRow(workImage, x, r, length, kStep, side, options);
  }
  if (options.sideStep && side != 0 && TestBitOrClear(workImage, x + side, r)) {
    return {x + side, 1};
  }
  BitCursor at = BitCursor::At(workImage, x, r);
  for (std::int32_t gap = 1; gap <= maxGap; ++gap) {
    Direction::Step(at, workImage.stride);
    if (at.Test(workImage)) return {x, gap};  // the white rows count as part of the stroke
  }
  return {};
}

// StrokeLengthEnhanced from the white row r of column x, which its stroke
// meets after `length` counted rows: BridgeWhiteRow's rule decides at each
// white row, and the ink rows between are passed with a cursor. Stops at a
// white row whose rest `rests` knows, adding it; leaves in `bridged` the
// white rows met with enough rows counted (as many as it holds).
template <typename Direction>
std::int32_t WalkStroke(const BitPlane& workImage, std::int32_t x, std::int32_t r,
                        std::int32_t length, std::int32_t side, const EnhancedOptions& options,
                        const StrokeRests& rests, BridgedRows& bridged) {
  constexpr std::int32_t kStep = Direction::kStep;
  const std::int32_t height = workImage.height;
  for (;;) {
    if (length >= kRowsBeforeBridging) {
      const std::int32_t rest = rests.Find(x, r, kStep, side);
      if (rest >= 0) return length + rest;
      if (bridged.count < kMostBridgedRows) bridged.rows[bridged.count++] = {x, r, length};
    }
    const StrokeBridge bridge = BridgeFromColumn<Direction>(workImage, x, r, length, side, options);
    if (bridge.rows == 0) return length;
    x = bridge.x;  // a column with ink, inside the plane
    length += bridge.rows;
    r += kStep * bridge.rows;
    if (!Direction::Counts(r, height)) return length;
    BitCursor at = BitCursor::At(workImage, x, r);
    while (at.Test(workImage)) {
      ++length;
      r += kStep;
      if (!Direction::Counts(r, height)) return length;
      Direction::Step(at, workImage.stride);
    }
  }
}

// WalkStroke, teaching `rests` the rest of the stroke from every white row
// it bridged.
template <typename Direction>
std::int32_t ContinueStroke(const BitPlane& workImage, std::int32_t x, std::int32_t r,
                            std::int32_t length, std::int32_t side, const EnhancedOptions& options,
                            StrokeRests& rests) {
  BridgedRows bridged;
  const std::int32_t total =
      WalkStroke<Direction>(workImage, x, r, length, side, options, rests, bridged);
  for (std::size_t k = 0; k < bridged.count; ++k) {
    const BridgedRow& row = bridged.rows[k];
    rests.Store(row.x, row.r, Direction::kStep, side, total - row.length);
  }
  return total;
}

// The lengths of the `columns` of byte `byteColumn` (window columns firstJ
// to firstJ + 7, mask 0x80 the first), measured together from one start row;
// stores the kept ones. The walk skips and counts as StrokeLengthEnhanced
// does; a column that meets a white row goes on alone from there
// (ContinueStroke).
template <typename Direction>
void WalkTogether(const BitPlane& workImage, std::int32_t byteColumn, std::uint8_t columns,
                  std::int32_t firstJ, const Measurement& m, const EnhancedOptions& options,
                  StrokeRests& rests, std::vector<std::int32_t>& lengths) {
  // Upward a one-row image starts at row 1, past its end: nothing is counted.
  if (m.startRow >= workImage.height) return;
  const auto store = [&](int i, std::int32_t length) {
    if (length > kMaxDroppedStrokeLength) lengths[static_cast<std::size_t>(firstJ + i)] = length;
  };
  WalkColumnsTogether<Direction>(
      workImage, byteColumn, m.startRow, columns,
      [&](int i, std::int32_t r, std::int32_t counted) {
        store(i, ContinueStroke<Direction>(workImage, 8 * byteColumn + i, r, counted, m.side,
                                           options, rests));
      },
      // The counted rows ended: no bridge is tried there.
      [&](int i, std::int32_t /*r*/, std::int32_t counted) { store(i, counted); });
}

// Both directions of measurement of a column `offset` rows below the line's
// left end.
struct ColumnMeasurements {
  Measurement up;
  Measurement down;
};

ColumnMeasurements MeasurementsAt(const BitPlane& workImage, const LineSegment& line,
                                  std::int32_t offset, std::int32_t downSide) {
  const ScanStartRows start = StartRows(workImage.height, line.leftY, offset, line.thickness);
  return {{start.up, -downSide}, {start.down, downSide}};
}

// Lengths of the candidate columns of one byte, both directions.
void MeasureByte(const BitPlane& workImage, std::int32_t byteColumn, const ColumnMeasurements& m,
                 std::uint8_t upColumns, std::uint8_t downColumns, std::int32_t firstJ,
                 const EnhancedOptions& options, StrokeRests& rests, std::vector<std::int32_t>& up,
                 std::vector<std::int32_t>& down) {
  if (upColumns != 0) {
    WalkTogether<Upward>(workImage, byteColumn, upColumns, firstJ, m.up, options, rests, up);
  }
  if (downColumns != 0) {
    WalkTogether<Downward>(workImage, byteColumn, downColumns, firstJ, m.down, options, rests,
                           down);
  }
}

}  // namespace

bool StrokeRests::Reset(std::int32_t columns, AllocationGuard& guard) {
  return TryAllocateZeroed(entries_, 2 * static_cast<std::size_t>(std::max(columns, 0)), guard);
}

void MeasureStrokesEnhanced(const BitPlane& workImage, const LineSegment& line,
                            const TickWindow& window, double slope, const EnhancedOptions& options,
                            StrokeRests& rests, std::vector<std::int32_t>& up,
                            std::vector<std::int32_t>& down) {
  const std::int32_t downSide = DownSide(slope);
  const std::int32_t bridgeRows = BridgeRows(options);
  const std::int32_t sideStep = options.sideStep ? downSide : 0;
  // Dotted walls are followed where their dots may be: within a bridge.
  const BridgeReach upReach{bridgeRows, -sideStep, options.dottedWalls};
  const BridgeReach downReach{bridgeRows, sideStep, options.dottedWalls};
  std::int32_t firstJ = 0;
  while (firstJ < window.columnCount) {
    const std::int32_t byteColumn = window.startByte + firstJ / 8;
    // Sixty-four columns inside the window and the row get their candidates
    // a word per row, the others a byte per row; either once for each
    // offset from the line the columns hold (most hold one). The offset is
    // monotonic in j, so the columns of one offset lie side by side.
    const bool wholeWord = firstJ + 64 <= window.columnCount && byteColumn + 8 <= workImage.stride;
    const std::int32_t span = wholeWord ? 64 : 8;
    for (std::int32_t j = firstJ; j < firstJ + span;) {
      const std::int32_t end = EndOfOffset(j, firstJ + span, slope);
      const ColumnMeasurements m =
          MeasurementsAt(workImage, line, ColumnOffset(j, slope), downSide);
      if (!wholeWord) {
        const std::uint8_t mask = ColumnsBetween(j - firstJ, end - firstJ);
        MeasureByte(
            workImage, byteColumn, m,
            ByteCandidates<Upward>(workImage, byteColumn, m.up.startRow, upReach) & mask,
            ByteCandidates<Downward>(workImage, byteColumn, m.down.startRow, downReach) & mask,
            firstJ, options, rests, up, down);
        j = end;
        continue;
      }
      const auto upColumns = WordCandidates<Upward>(workImage, byteColumn, m.up.startRow, upReach);
      const auto downColumns =
          WordCandidates<Downward>(workImage, byteColumn, m.down.startRow, downReach);
      for (std::int32_t k = (j - firstJ) / 8; k < 8 && firstJ + 8 * k < end; ++k) {
        const auto at = static_cast<std::size_t>(k);
        if ((upColumns[at] | downColumns[at]) == 0) continue;  // most bytes: no stroke
        const std::uint8_t mask = ColumnsBetween(j - firstJ - 8 * k, end - firstJ - 8 * k);
        MeasureByte(workImage, byteColumn + k, m, upColumns[at] & mask, downColumns[at] & mask,
                    firstJ + 8 * k, options, rests, up, down);
      }
      j = end;
    }
    firstJ += span;
  }
}

void MeasureStrokesEnhancedPlain(const BitPlane& workImage, const LineSegment& line,
                                 const TickWindow& window, double slope,
                                 const EnhancedOptions& options, std::vector<std::int32_t>& up,
                                 std::vector<std::int32_t>& down) {
  const std::int32_t downSide = DownSide(slope);
  for (std::int32_t j = 0; j < window.columnCount; ++j) {
    const std::int32_t x = window.FirstX() + j;
    const ColumnMeasurements m = MeasurementsAt(workImage, line, ColumnOffset(j, slope), downSide);
    const auto at = static_cast<std::size_t>(j);
    up[at] = KeptOrZero(
        StrokeLengthEnhanced(workImage, x, m.up.startRow, Upward::kStep, m.up.side, options));
    down[at] = KeptOrZero(
        StrokeLengthEnhanced(workImage, x, m.down.startRow, Downward::kStep, m.down.side, options));
  }
}

}  // namespace ostrel::engine
