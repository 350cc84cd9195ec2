/* SPDX-License-Identifier: Apache-2.0 */
// The outer walls of a row whose two lines do not end together: where one
// line lost its end (handwriting across it, a broken line), the row's first
// or last box still stands on the other, and its wall lies where that line
// begins or ends.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/records.h"

namespace ostrel::engine {

// Adds, beyond the outer walls of `walls` (a row of boxes, ordered by
// centre), the candidate runs one pitch further out, one at a time while
// they are found, each within tolerance * pitch of where the pitch expects
// it and lying wholly on a line: from `firstX` (the leftmost line start)
// to `lastX` (the rightmost line end). The pitch is the median box-like
// interval (half the pair distance to boxLikeRatio times it). Nothing is
// added to rows without one. Walls stay ordered by centre.
void AddWallsToLineEnds(std::vector<TickRun>& walls, const std::vector<TickRun>& candidates,
                        double pairDistance, double boxLikeRatio, double tolerance,
                        std::int32_t firstX, std::int32_t lastX);

}  // namespace ostrel::engine
