// The fill test's verdict on one paired row: more than 40 percent of its
// boxes hold more than 40 percent ink.
#pragma once

#include "engine/bit_plane.h"
#include "engine/records.h"

namespace ostrel::engine {

// True when the row is to be dropped. Box i lies between downTicks[i] and
// downTicks[i + 1]: from the left wall's last column to the column before the
// right wall, in the rows from the bottom line's left end up to `height` rows
// (never row 0). A row with fewer than two runs, or without a bottom line, is
// never filled. Stops counting boxes once the boxes seen so far settle the
// verdict, and counts each box only until its own verdict is settled.
bool IsRowFilled(const BitPlane& workImage, const BoxRow& row);

// The same verdict from the full ink count of every box, pixel by pixel: the
// reference for IsRowFilled.
bool IsRowFilledPlain(const BitPlane& workImage, const BoxRow& row);

}  // namespace ostrel::engine
