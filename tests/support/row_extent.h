/* SPDX-License-Identifier: Apache-2.0 */
// The invariant that a removal's erasure stays inside the rows it reports:
// every erased pixel lies within a reported row's extent, its lines (and
// their doubles) with their thickness from its first wall to its last, and
// its walls between them.
#pragma once

#include <cstdint>

#include "ostrel/ostrel.hpp"

namespace ostrel::testing {

// Rows a line's course may stray from the straight path between its ends,
// and the rows next to a line that its erase thins or trims: above the top
// line, and below the lowest line, where the erase of a column takes a run
// of up to the line's thickness and 3 rows more, and the row after it.
inline constexpr std::int32_t kRowExtentSlack = 3;
inline constexpr std::int32_t kRowExtentSlackBelow = 6;

struct ErasedOutside {
  std::int64_t pixels = 0;  // erased pixels outside every row's extent
  PagePoint first;          // the first of them in memory order
};

// Whether (x, y) lies in the extent of `row`: x from its first wall (or its
// left end, when that lies further left) less 3 columns to its last wall
// (or right end) plus 2, y from its top line (or that line's double) to its
// bottom line (or its double) and that line's thickness, kRowExtentSlack
// rows above and kRowExtentSlackBelow rows below.
bool InRowExtent(const BoxRowInfo& row, std::int32_t x, std::int32_t y);

// The pixels inked in `before` and not in `after` that lie outside every row
// of `report`.
ErasedOutside ErasedOutsideRows(const MonoImage& before, const MonoImage& after,
                                const RemovalReport& report);

}  // namespace ostrel::testing
