// SPDX-License-Identifier: Apache-2.0
#include "enhanced/line_end_walls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "enhanced/wall_shape.h"

namespace ostrel::engine {
namespace {

// The lower median of the intervals between neighbouring walls that are
// box-like (half the pair distance to `widest`); 0 when there is none.
double BoxPitch(const std::vector<TickRun>& walls, double pairDistance, double widest) {
  std::vector<std::int32_t> intervals;
  for (std::size_t i = 1; i < walls.size(); ++i) {
    const std::int32_t w = WallCentre(walls[i]) - WallCentre(walls[i - 1]);
    if (w >= pairDistance / 2 && w <= widest) intervals.push_back(w);
  }
  if (intervals.empty()) return 0;
  std::sort(intervals.begin(), intervals.end());
  return intervals[(intervals.size() - 1) / 2];
}

}  // namespace

void AddWallsToLineEnds(std::vector<TickRun>& walls, const std::vector<TickRun>& candidates,
                        double pairDistance, double boxLikeRatio, double tolerance,
                        std::int32_t firstX, std::int32_t lastX) {
  if (walls.size() < 2) return;
  const double pitch = BoxPitch(walls, pairDistance, boxLikeRatio * pairDistance);
  if (pitch <= 0) return;
  const double reach = tolerance * pitch;
  // The candidate on the line nearest to `x`, within reach, that is no wall
  // yet; -1 when none.
  const auto nearest = [&](double x) {
    std::ptrdiff_t best = -1;
    double bestDistance = reach;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      const TickRun& run = candidates[c];
      if (run.firstX < firstX || run.lastX > lastX) continue;
      const double distance = std::abs(WallCentre(run) - x);
      if (distance > bestDistance) continue;
      const bool isWall = std::any_of(walls.begin(), walls.end(), [&](const TickRun& wall) {
        return std::abs(WallCentre(run) - WallCentre(wall)) <= reach;
      });
      if (isWall) continue;
      bestDistance = distance;
      best = static_cast<std::ptrdiff_t>(c);
    }
    return best;
  };
  for (;;) {
    const std::ptrdiff_t c = nearest(WallCentre(walls.front()) - pitch);
    if (c < 0) break;
    walls.insert(walls.begin(), candidates[static_cast<std::size_t>(c)]);
  }
  for (;;) {
    const std::ptrdiff_t c = nearest(WallCentre(walls.back()) + pitch);
    if (c < 0) break;
    walls.push_back(candidates[static_cast<std::size_t>(c)]);
  }
}

}  // namespace ostrel::engine
