// Stroke lengths of every column of a line's analysis window in the enhanced
// tick scan, as the scan keeps them: strokes of 10 rows or less are dropped
// to 0. Strokes are counted as StrokeLengthEnhanced counts them, with its
// BridgeWhiteRow deciding at every white row past the first counted rows.
#pragma once

#include <cstdint>
#include <vector>

#include "boxes/tick_scan.h"
#include "engine/bit_plane.h"
#include "engine/records.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::engine {

// Stores up[j] and down[j] for every column j of `window` along `line`, whose
// scan steps `slope` rows per column. Both vectors need window.columnCount
// entries, all 0 on entry: columns found without a kept stroke are left
// unwritten. Whole-byte (or whole-word) tests over the rows next to the
// start rows pass over the columns that cannot keep a stroke; the others are
// walked eight columns together, and a column that meets a white row past its
// first counted rows goes on alone from there.
void MeasureStrokesEnhanced(const BitPlane& workImage, const LineSegment& line,
                            const TickWindow& window, double slope, const EnhancedOptions& options,
                            std::vector<std::int32_t>& up, std::vector<std::int32_t>& down);

// The same lengths, StrokeLengthEnhanced on every column: the reference for
// MeasureStrokesEnhanced. Writes every entry.
void MeasureStrokesEnhancedPlain(const BitPlane& workImage, const LineSegment& line,
                                 const TickWindow& window, double slope,
                                 const EnhancedOptions& options, std::vector<std::int32_t>& up,
                                 std::vector<std::int32_t>& down);

}  // namespace ostrel::engine
