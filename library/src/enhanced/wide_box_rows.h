/* SPDX-License-Identifier: Apache-2.0 */
// Rows of boxes wider than they are high (dates, amounts: boxes of about
// 100 x 50 px). Their intervals fail the box shape, which table cells fail
// too; what tells them from a table is that the row stands alone: its walls
// stop at its two lines, and its lines stop at its outer walls.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/records.h"

namespace ostrel::engine {

// Widest interval of a row of wide boxes, in pair distances.
inline constexpr double kWideBoxRatio = 2.5;

// True when the walls of the candidate pair (a, b), `pairDistance` rows
// apart, make a row of wide boxes: at least 4 walls at one steady pitch,
// every interval of at least half the distance no wider than kWideBoxRatio
// distances; at most one wall going on above the top line (a's up ticks) or
// below the bottom line (b's down ticks); and both lines ending within a
// pitch's tenth of the outer walls.
bool IsWideBoxRow(const BoxRow& a, const BoxRow& b, const std::vector<TickRun>& walls,
                  double pairDistance);

}  // namespace ostrel::engine
