/* SPDX-License-Identifier: Apache-2.0 */
// The shape tests of a candidate pair: the matched walls of a row of boxes
// stand about one box apart, a box about as wide as the row is high.
//
// Walls are tick runs; a wall's place is its centre column. `pairDistance`
// is the row distance between the two lines at the walls.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/records.h"

namespace ostrel::engine {

std::int32_t WallCentre(const TickRun& wall);

// True when the intervals between neighbouring walls look like boxes:
// intervals under half the pair distance are left out (gaps between
// separated boxes); of the others, those up to `boxLikeRatio` pair distances
// are box-like and the rest wide. Needs at least 3 box-like intervals and at
// least `wideFactor` times as many box-like as wide ones.
bool LooksLikeBoxes(const std::vector<TickRun>& walls, double pairDistance, double boxLikeRatio,
                    std::int32_t wideFactor);

// True when the walls stand at one pitch: at least `minIntervals` intervals
// of at least half the pair distance, and at least 80 percent of them within
// 15 percent of their median. Printed text paired with the line under it
// has stems at no steady pitch.
bool HasRegularPitch(const std::vector<TickRun>& walls, double pairDistance,
                     std::int32_t minIntervals);

// Drops inner walls that cut one box into two narrow parts: with p the upper
// median of the box-like intervals (half the pair distance to boxLikeRatio
// times it), or of all those of at least half the distance when none is
// box-like, a wall whose two intervals are both under 0.75 p and together
// under 1.25 p is a stroke. After a drop the neighbours are tested again.
void DropStrokeWalls(std::vector<TickRun>& walls, double pairDistance, double boxLikeRatio);

// Adds walls that the matching missed. With p the median box-like interval,
// an interval of about k pitches gets, at each of its k - 1 expected places,
// the nearest candidate run within tolerance * p; beyond the outer walls,
// candidates one pitch further out are taken while they lie in
// [minX, maxX]. `candidates` are the runs of both lines not yet matched.
// Walls stay ordered by centre.
void AddMissedWalls(std::vector<TickRun>& walls, const std::vector<TickRun>& candidates,
                    double pairDistance, double boxLikeRatio, double tolerance, std::int32_t minX,
                    std::int32_t maxX);

}  // namespace ostrel::engine
