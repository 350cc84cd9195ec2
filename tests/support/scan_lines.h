/* SPDX-License-Identifier: Apache-2.0 */
// Random lines for the fast-against-plain tests of the tick scans: ends
// around (and past every border of) an image, level or sloping, of every
// thickness a traced line may have, with the scan's window and slope.
#pragma once

#include <cstdint>
#include <vector>

#include "boxes/tick_scan.h"
#include "engine/line_slope.h"
#include "engine/records.h"

namespace ostrel::testing {

struct ScanLine {
  engine::LineSegment line;
  engine::TickWindow window;
  double slope = 0;  // rows per column, as the scan steps
};

// `uniform(lo, hi)` draws an integer in [lo, hi]. The line is up to
// `longest` + 1 columns long and, unless `level`, rises or falls up to
// `steepest` rows over its length.
template <typename Uniform>
ScanLine RandomScanLine(Uniform& uniform, const engine::BitPlane& plane, std::int32_t width,
                        std::int32_t height, std::int32_t longest, std::int32_t steepest,
                        bool level) {
  ScanLine scan;
  engine::LineSegment& line = scan.line;
  line.leftX = uniform(-12, width + 4);
  line.rightX = line.leftX + uniform(0, longest);
  line.leftY = uniform(-3, height + 3);
  line.rightY = line.leftY + (level ? 0 : uniform(-steepest, steepest));
  line.thickness = uniform(0, 9);
  scan.window = engine::AnalysisWindow(plane, line);
  scan.slope = engine::SlopeOfAngle(
      engine::LineAngle(line.rightY - line.leftY, line.rightX - line.leftX + 1));
  return scan;
}

// The stroke lengths of a scan's window: `up` and `down` zero, as the scan
// allocates them; `upPlain` and `downPlain` -2, so that a reference that must
// write every entry shows any it missed.
struct WindowLengths {
  explicit WindowLengths(const engine::TickWindow& window)
      : up(Size(window), 0),
        down(Size(window), 0),
        upPlain(Size(window), -2),
        downPlain(Size(window), -2) {}
  static std::size_t Size(const engine::TickWindow& window) {
    return static_cast<std::size_t>(window.columnCount);
  }
  std::vector<std::int32_t> up, down, upPlain, downPlain;
};

}  // namespace ostrel::testing
