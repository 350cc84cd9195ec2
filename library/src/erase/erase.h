// Box erasure: the two lines and the wall strips of every accepted row.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"
#include "engine/engine_state.h"

namespace ostrel::engine {

// Result codes of EraseLine.
inline constexpr int kEraseNoLine = 5001;
inline constexpr int kEraseNotSelected = -1;

// Erases every row of the BoxRowList in list order. Always 0.
int EraseBoxRows(const EngineState& state, BitPlane& workImage);

// Erases the row's top line, its bottom line, then its wall strips. Always 0.
int EraseBoxRow(const EngineState& state, BitPlane& workImage, const BoxRow& row);

// Erases a line (a group member by member) when its kind is selected.
// 5001 without a line, -1 when not selected, 0 when erased.
int EraseLine(const EngineState& state, BitPlane& workImage, const LineSegment* line);

// The byte-wise erase along the line's top edge that keeps crossing strokes.
// 0, or 2 without a line.
int EraseLineKeepingStrokes(const EngineState& state, BitPlane& workImage,
                            const LineSegment* line);

// Clears one vertical strip per wall of the row's downTicks.
void EraseWalls(BitPlane& workImage, const BoxRow& row);

}  // namespace ostrel::engine
