// SPDX-License-Identifier: Apache-2.0
#include "enhanced/wide_box_rows.h"

#include <algorithm>
#include <cstdlib>

#include "enhanced/wall_shape.h"

namespace ostrel::engine {
namespace {

constexpr std::int32_t kMinWalls = 4;
constexpr std::int32_t kMinIntervals = 3;
// Tick runs of another line that lie on a wall: centres this close.
constexpr std::int32_t kSameWallColumns = 3;
// Line ends are known to the map column: up to 7 pixels more.
constexpr std::int32_t kLineEndSlack = 7;

bool GoesOn(const std::vector<TickRun>& ticks, const TickRun& wall) {
  return std::any_of(ticks.begin(), ticks.end(), [&wall](const TickRun& tick) {
    return std::abs(WallCentre(tick) - WallCentre(wall)) <= kSameWallColumns;
  });
}

}  // namespace

bool IsWideBoxRow(const BoxRow& a, const BoxRow& b, const std::vector<TickRun>& walls,
                  double pairDistance) {
  if (walls.size() < static_cast<std::size_t>(kMinWalls)) return false;
  if (!HasRegularPitch(walls, pairDistance, kMinIntervals)) return false;
  double pitch = 0;
  for (std::size_t i = 1; i < walls.size(); ++i) {
    const std::int32_t w = WallCentre(walls[i]) - WallCentre(walls[i - 1]);
    if (w < pairDistance / 2) continue;
    if (w > kWideBoxRatio * pairDistance) return false;
    pitch = std::max(pitch, static_cast<double>(w));
  }
  const auto goingOn = std::count_if(walls.begin(), walls.end(), [&](const TickRun& wall) {
    return GoesOn(a.upTicks, wall) || GoesOn(b.downTicks, wall);
  });
  if (goingOn > 1) return false;
  // Both lines end at the outer walls: a rule running past them is a table's
  // or a label's.
  const std::int32_t reach = static_cast<std::int32_t>(pitch / 10) + kLineEndSlack;
  const std::int32_t first = walls.front().firstX;
  const std::int32_t last = walls.back().lastX;
  for (const BoxRow* line : {&a, &b}) {
    if (line->leftX < first - reach || line->rightX > last + reach) return false;
  }
  return true;
}

}  // namespace ostrel::engine
