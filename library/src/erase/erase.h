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
int EraseLineKeepingStrokes(const EngineState& state, BitPlane& workImage, const LineSegment* line);

// The same erase column by column, with every byte access checked against
// the image and the row above thinned pixel by pixel; the reference against
// which EraseLineKeepingStrokes is tested.
int EraseLineKeepingStrokesPlain(const EngineState& state, BitPlane& workImage,
                                 const LineSegment* line);

// Clears one vertical strip per wall of the row's downTicks.
void EraseWalls(BitPlane& workImage, const BoxRow& row);

// Clears the pixels of columns x0 to x1 - 1 (0 <= x0, x1 <= 8 * stride) in
// rows firstRow to firstRow + rowCount - 1; rows outside the image are not
// written. ClearStrip clears a row of the strip with one masked word when the
// strip lies within eight bytes, else byte by byte; ClearStripPixelByPixel
// walks a bit mask down each column and is kept as its reference.
void ClearStrip(BitPlane& image, std::int32_t x0, std::int32_t x1, std::int32_t firstRow,
                std::int32_t rowCount);
void ClearStripPixelByPixel(BitPlane& image, std::int32_t x0, std::int32_t x1,
                            std::int32_t firstRow, std::int32_t rowCount);

}  // namespace ostrel::engine
