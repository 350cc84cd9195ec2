/* SPDX-License-Identifier: Apache-2.0 */
// Stroke lengths of every column of a line's analysis window in the enhanced
// tick scan, as the scan keeps them: strokes of 10 rows or less are dropped
// to 0. Strokes are counted as StrokeLengthEnhanced counts them, with its
// BridgeWhiteRow deciding at every white row past the first counted rows.
#pragma once

#include <cstdint>
#include <vector>

#include "boxes/tick_scan.h"
#include "engine/allocation_guard.h"
#include "engine/bit_plane.h"
#include "engine/records.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::engine {

// What earlier measurements of one image under one set of options learnt
// about the rest of a stroke. A stroke that meets a white row after at least
// kRowsBeforeBridging counted rows counts the same rows from there on however
// it got there: the rest depends on the column, the row, the direction and
// the side alone. Kept per column and direction for the last such white row;
// a later measurement meeting that row (the neighbouring columns of a
// slanting stroke all meet the same rows) adds the rest instead of walking it.
class StrokeRests {
 public:
  // Empties the table for an image `columns` pixel columns wide; false when
  // it cannot be had.
  bool Reset(std::int32_t columns, AllocationGuard& guard);

  // The rows counted from the white row r of column x on, or -1 when not known.
  std::int32_t Find(std::int32_t x, std::int32_t r, std::int32_t step, std::int32_t side) const {
    const std::uint64_t entry = entries_[Slot(x, step)];
    return (entry >> 32) == Key(r, side) ? static_cast<std::int32_t>(entry & 0xFFFFFFFFu) : -1;
  }
  void Store(std::int32_t x, std::int32_t r, std::int32_t step, std::int32_t side,
             std::int32_t rest) {
    entries_[Slot(x, step)] = std::uint64_t{Key(r, side)} << 32 | static_cast<std::uint32_t>(rest);
  }

 private:
  static std::size_t Slot(std::int32_t x, std::int32_t step) {
    return 2 * static_cast<std::size_t>(x) + (step > 0 ? 1 : 0);
  }
  // Never 0, the key of an empty slot.
  static std::uint32_t Key(std::int32_t r, std::int32_t side) {
    return 4 * static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(side + 2);
  }
  std::vector<std::uint64_t> entries_;
};

// Stores up[j] and down[j] for every column j of `window` along `line`, whose
// scan steps `slope` rows per column. Both vectors need window.columnCount
// entries, all 0 on entry: columns found without a kept stroke are left
// unwritten. Whole-byte (or whole-word) tests over the rows next to the
// start rows pass over the columns that cannot keep a stroke; the others are
// walked eight columns together, and a column that meets a white row past its
// first counted rows goes on alone from there.
// `rests` serves every measurement of this image under these options.
void MeasureStrokesEnhanced(const BitPlane& workImage, const LineSegment& line,
                            const TickWindow& window, double slope, const EnhancedOptions& options,
                            StrokeRests& rests, std::vector<std::int32_t>& up,
                            std::vector<std::int32_t>& down);

// The same lengths, StrokeLengthEnhanced on every column: the reference for
// MeasureStrokesEnhanced. Writes every entry.
void MeasureStrokesEnhancedPlain(const BitPlane& workImage, const LineSegment& line,
                                 const TickWindow& window, double slope,
                                 const EnhancedOptions& options, std::vector<std::int32_t>& up,
                                 std::vector<std::int32_t>& down);

}  // namespace ostrel::engine
