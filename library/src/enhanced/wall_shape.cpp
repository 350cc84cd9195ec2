// SPDX-License-Identifier: Apache-2.0
#include "enhanced/wall_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ostrel::engine {
namespace {

// Gives the centre-to-centre distance of each pair of neighbouring walls in list order, so n walls
// yield n - 1 intervals and fewer than two walls yield none.
std::vector<std::int32_t> Intervals(const std::vector<TickRun>& walls) {
  std::vector<std::int32_t> intervals;
  for (std::size_t i = 1; i < walls.size(); ++i) {
    intervals.push_back(WallCentre(walls[i]) - WallCentre(walls[i - 1]));
  }
  return intervals;
}

// The intervals of at least half the pair distance, sorted.
std::vector<std::int32_t> BoxIntervals(const std::vector<TickRun>& walls, double pairDistance,
                                       double widest) {
  std::vector<std::int32_t> kept;
  for (const std::int32_t w : Intervals(walls)) {
    if (w >= pairDistance / 2 && w <= widest) kept.push_back(w);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace

std::int32_t WallCentre(const TickRun& wall) {
  // Division rounds toward firstX: a run over columns 10 to 13 has centre 10 + 3 / 2 = 11.
  return wall.firstX + (wall.lastX - wall.firstX) / 2;
}

bool LooksLikeBoxes(const std::vector<TickRun>& walls, double pairDistance, double boxLikeRatio,
                    std::int32_t wideFactor) {
  // Example: with pair distance 40, ratio 1.5 and intervals 10, 40, 42, 41, 90, the 10 is skipped,
  // three are box-like (up to 60) and one is wide, so a wideFactor of 3 passes.
  std::int32_t boxLike = 0;
  std::int32_t wide = 0;
  for (const std::int32_t w : Intervals(walls)) {
    if (w < pairDistance / 2) continue;
    if (w <= boxLikeRatio * pairDistance) {
      ++boxLike;
    } else {
      ++wide;
    }
  }
  return boxLike >= 3 && boxLike >= wideFactor * wide;
}

bool HasRegularPitch(const std::vector<TickRun>& walls, double pairDistance,
                     std::int32_t minIntervals) {
  // Passing 1e9 as the widest bound keeps every interval of at least half the pair distance.
  const std::vector<std::int32_t> usable = BoxIntervals(walls, pairDistance, 1e9);
  // The floor of 1 guarantees a non-empty list before it is indexed below.
  if (static_cast<std::int32_t>(usable.size()) < std::max(minIntervals, 1)) return false;
  // Index size / 2 of the sorted list is the upper median.
  const double pitch = usable[usable.size() / 2];
  const auto steady = std::count_if(usable.begin(), usable.end(), [pitch](std::int32_t w) {
    return std::abs(w - pitch) <= 0.15 * pitch;
  });
  // This is the 80 percent test in integers: 4 steady of 5 gives 20 >= 20 and passes, while 3 of 4
  // gives 15 < 16 and fails.
  return 5 * steady >= 4 * static_cast<std::int64_t>(usable.size());
}

void DropStrokeWalls(std::vector<TickRun>& walls, double pairDistance, double boxLikeRatio) {
  // Walls the matching missed leave intervals of two or three pitches: the
  // box-like intervals alone give the pitch where there are any.
  std::vector<std::int32_t> usable = BoxIntervals(walls, pairDistance, boxLikeRatio * pairDistance);
  if (usable.empty()) usable = BoxIntervals(walls, pairDistance, 1e9);
  if (usable.empty()) return;
  // Example: with pitch 40 and walls centred at 0, 15 and 40, the middle wall's intervals 15 and
  // 25 are both under 30 and sum to 40, under 50, so it is dropped.
  const double pitch = usable[usable.size() / 2];
  bool dropped = true;
  while (dropped && walls.size() > 2) {
    dropped = false;
    // Only inner walls are tested, so the outer two always stay. The scan restarts after each
    // erase because erasing shifts the later indices.
    for (std::size_t i = 1; i + 1 < walls.size(); ++i) {
      const std::int32_t left = WallCentre(walls[i]) - WallCentre(walls[i - 1]);
      const std::int32_t right = WallCentre(walls[i + 1]) - WallCentre(walls[i]);
      if (left < 0.75 * pitch && right < 0.75 * pitch && left + right < 1.25 * pitch) {
        walls.erase(walls.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = true;
        break;
      }
    }
  }
}

void AddMissedWalls(std::vector<TickRun>& walls, const std::vector<TickRun>& candidates,
                    double pairDistance, double boxLikeRatio, double tolerance, std::int32_t minX,
                    std::int32_t maxX) {
  if (walls.size() < 2) return;
  const std::vector<std::int32_t> boxLike =
      BoxIntervals(walls, pairDistance, boxLikeRatio * pairDistance);
  if (boxLike.empty()) return;
  // This takes the lower median, unlike the upper median in DropStrokeWalls.
  const double pitch = boxLike[(boxLike.size() - 1) / 2];
  const double reach = tolerance * pitch;
  std::vector<bool> used(candidates.size(), false);

  // The unused candidate nearest to `x`, within reach; -1 when none.
  auto nearest = [&](double x) {
    std::ptrdiff_t best = -1;
    // Starting at reach admits only candidates within reach. Because the test is <=, a later
    // candidate at equal distance replaces an earlier one.
    double bestDistance = reach;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      if (used[c]) continue;
      const double distance = std::abs(WallCentre(candidates[c]) - x);
      if (distance <= bestDistance) {
        bestDistance = distance;
        best = static_cast<std::ptrdiff_t>(c);
      }
    }
    return best;
  };
  // Candidates that lie on a wall already are no new walls.
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    for (const TickRun& wall : walls) {
      if (std::abs(WallCentre(candidates[c]) - WallCentre(wall)) <= reach) used[c] = true;
    }
  }

  std::vector<TickRun> found;
  for (std::size_t i = 1; i < walls.size(); ++i) {
    const double from = WallCentre(walls[i - 1]);
    const double width = WallCentre(walls[i]) - from;
    // Example: an interval of 120 at pitch 40 gives 3 parts, so candidates are sought at from + 40
    // and from + 80. Intervals under 1.5 pitches give fewer than 2 parts and get nothing.
    const auto parts = static_cast<std::int32_t>(std::lround(width / pitch));
    for (std::int32_t k = 1; k < parts; ++k) {
      const std::ptrdiff_t c = nearest(from + width * k / parts);
      if (c < 0) continue;
      // Marking the candidate as used stops it from filling two expected places.
      used[static_cast<std::size_t>(c)] = true;
      found.push_back(candidates[static_cast<std::size_t>(c)]);
    }
  }
  // Beyond the outer walls, one pitch at a time while walls are found.
  for (const int direction : {-1, 1}) {
    double x = WallCentre(direction < 0 ? walls.front() : walls.back());
    for (;;) {
      x += direction * pitch;
      // The bound is tested on the expected place, not on the run that is found.
      if (x < minX || x > maxX) break;
      const std::ptrdiff_t c = nearest(x);
      if (c < 0) break;
      used[static_cast<std::size_t>(c)] = true;
      const TickRun& run = candidates[static_cast<std::size_t>(c)];
      found.push_back(run);
      // Stepping on from the run actually found keeps small errors in the pitch from adding up
      // over many boxes.
      x = WallCentre(run);
    }
  }
  // The new walls are appended unordered, and the sort restores centre order.
  walls.insert(walls.end(), found.begin(), found.end());
  std::sort(walls.begin(), walls.end(),
            [](const TickRun& a, const TickRun& b) { return WallCentre(a) < WallCentre(b); });
}

}  // namespace ostrel::engine
