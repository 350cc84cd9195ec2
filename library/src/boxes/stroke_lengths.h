/* SPDX-License-Identifier: Apache-2.0 */
// Stroke lengths of every column of a line's analysis window, as the tick
// scan keeps them: strokes of 10 rows or less are already dropped to 0.
#pragma once

#include <cstdint>
#include <vector>

#include "boxes/tick_scan.h"
#include "engine/bit_plane.h"
#include "engine/records.h"

namespace ostrel::engine {

// Stores up[j] and down[j] for every column j of `window` along `line`, whose
// scan steps `slope` rows per column. Both vectors need window.columnCount
// entries, all 0 on entry: columns found without a stroke may be left
// unwritten. Decides eight columns at once where a few whole-byte ANDs show
// that no column of the byte holds a stroke longer than 10 rows (sixty-four
// at once, by whole words, where the start rows stay the same), walks the
// candidate columns of a byte together, and the other columns with a moving
// cursor.
void MeasureStrokes(const BitPlane& workImage, const LineSegment& line, const TickWindow& window,
                    double slope, std::vector<std::int32_t>& up, std::vector<std::int32_t>& down);

// The same lengths, one column at a time through UpLength and DownLength:
// the reference for MeasureStrokes.
void MeasureStrokesPlain(const BitPlane& workImage, const LineSegment& line,
                         const TickWindow& window, double slope, std::vector<std::int32_t>& up,
                         std::vector<std::int32_t>& down);

}  // namespace ostrel::engine
