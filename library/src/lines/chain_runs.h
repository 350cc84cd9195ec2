/* SPDX-License-Identifier: Apache-2.0 */
// Pass 2 of line tracing a map byte at a time: the stretches over which a
// chain keeps its row, and the measurement of the runs below a stretch.
// Each has a one-column-at-a-time reference beside it.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"

namespace ostrel::engine {

// The number of columns after c (going right) or before c (going left)
// through which the chain rule keeps the chain on row r: consecutive
// columns whose bit in row r is set and whose bit in row r - 1 is clear.
// Stops at the row's ends; 0 when r lies outside the plane.
std::int32_t StayRight(const BitPlane& plane, std::int32_t r, std::int32_t c);
std::int32_t StayLeft(const BitPlane& plane, std::int32_t r, std::int32_t c);

// The same, one column at a time through the chain rule.
std::int32_t StayRightPlain(const BitPlane& plane, std::int32_t r, std::int32_t c);
std::int32_t StayLeftPlain(const BitPlane& plane, std::int32_t r, std::int32_t c);

// Measures the top at (r, c): walks down column c of the TransitionMap from
// row r + 1 to the first set bit, r + i (or to the last row, i then being
// the rows below r), adds i to `thicknessSum` and the ink pixels of the
// WorkImage bytes (r + 1, c) .. (r + i, c) to `inkSum`, bytes outside the
// WorkImage counting as empty.
void MeasurePosition(const BitPlane& transitions, const BitPlane& workImage, std::int32_t r,
                     std::int32_t c, std::int64_t& thicknessSum, std::int64_t& inkSum);

// MeasurePosition for every column c0 .. c1 of row r, eight columns to a
// walk. False, with nothing added, unless the row lies inside the
// TransitionMap, which is no taller than the WorkImage, and the columns are
// inside both.
bool MeasureRow(const BitPlane& transitions, const BitPlane& workImage, std::int32_t r,
                std::int32_t c0, std::int32_t c1, std::int64_t& thicknessSum, std::int64_t& inkSum);

// The thickness part of MeasureRow alone: the run heights of the columns
// c0 .. c1 of row r, added to `thicknessSum`. False, with nothing added,
// unless the row and the columns lie inside the TransitionMap.
bool MeasureRowHeights(const BitPlane& transitions, std::int32_t r, std::int32_t c0,
                       std::int32_t c1, std::int64_t& thicknessSum);

// Clears the positions c0 .. c1 of row r that lie inside the plane.
void ClearRowStretch(BitPlane& plane, std::int32_t r, std::int32_t c0, std::int32_t c1);

}  // namespace ostrel::engine
