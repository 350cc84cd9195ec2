// SPDX-License-Identifier: Apache-2.0
// Enhanced pairing: each candidate row takes the first row below it whose
// walls match its own and whose matched walls look like a row of boxes.
// With stackedRows, the partner's line stays available as the top line of
// the row below it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "boxes/boxes.h"
#include "engine/line_slope.h"
#include "enhanced/enhanced.h"
#include "enhanced/line_end_walls.h"
#include "enhanced/wall_shape.h"
#include "enhanced/wide_box_rows.h"

namespace ostrel::engine {
namespace {

constexpr double kMaxPairAngleDifference = 3.0;
constexpr std::int32_t kMinMatchedWalls = 4;
// Intervals at one pitch a row closer than smallRowDistance needs.
constexpr std::int32_t kMinSmallRowIntervals = 8;
// Tick runs further than this outside a row's ends do not belong to it.
constexpr std::int32_t kRowTickMargin = 10;
// The two pieces of a broken wall lie in the same columns, give or take the
// drift of a skewed page.
constexpr std::int32_t kBrokenWallCentreShift = 2;
// Line ends are known to the map column: up to 7 pixels more.
constexpr std::int32_t kLineEndSlack = 7;

// The row of the row's top line at column x.
double LineRowAt(const BoxRow& row, double x) {
  return row.scanY + SlopeOfAngle(row.angle) * (x - row.scanX);
}

double PairDistanceAt(const BoxRow& a, const BoxRow& b, double x) {
  return LineRowAt(b, x) - LineRowAt(a, x);
}

// A line that became the bottom line of a row, and the stretch of that row.
struct BottomLine {
  const LineSegment* line = nullptr;
  std::int32_t leftX = 0;
  std::int32_t rightX = 0;
};

struct Pairing {
  LineSegment*& segmentList;
  RecordStore& records;
  const EnhancedOptions& options;
  // Bottom lines of rows: never cut by a split, and never again the partner
  // of a row over the same stretch. A row beside it, whose top line is
  // another piece, may still take it (a top line broken in two).
  std::vector<BottomLine> bottomLines;
};

bool IsBottomLine(const Pairing& p, const LineSegment* line) {
  return std::any_of(p.bottomLines.begin(), p.bottomLines.end(),
                     [line](const BottomLine& used) { return used.line == line; });
}

// Whether `line` is the bottom line of a row that overlaps [leftX, rightX]
// by more than the margin of a row's ticks (neighbours share a wall).
bool IsBottomLineAlong(const Pairing& p, const LineSegment* line, std::int32_t leftX,
                       std::int32_t rightX) {
  return std::any_of(p.bottomLines.begin(), p.bottomLines.end(), [&](const BottomLine& used) {
    return used.line == line &&
           std::min(used.rightX, rightX) - std::max(used.leftX, leftX) > kRowTickMargin;
  });
}

// Matches A's down ticks against B's up ticks as the classic rules do, with
// the lines `dist` rows apart, and with brokenWalls the two pieces of a wall
// broken between the lines too.
std::vector<TickRun> MatchWalls(const BoxRow& a, const BoxRow& b, std::int32_t dist,
                                const EnhancedOptions& options) {
  const BrokenWallMatch broken{options.brokenWalls ? options.brokenWallCover : 0,
                               kBrokenWallCentreShift};
  std::vector<TickRun> walls(a.downTicks.size());
  walls.resize(static_cast<std::size_t>(MatchTicks(a, b, dist, walls.data(), broken)));
  return walls;
}

// The runs of both lines, for walls the matching missed.
std::vector<TickRun> UnmatchedRuns(const BoxRow& a, const BoxRow& b) {
  std::vector<TickRun> runs = a.downTicks;
  runs.insert(runs.end(), b.upTicks.begin(), b.upTicks.end());
  return runs;
}

// True when `line` runs along at least half of `row`'s stretch, as the
// rulings of one table and the two lines of one row of boxes do; a stroke or
// a short printed line does not.
bool SpansMostOf(const BoxRow& line, const BoxRow& row) {
  const std::int32_t overlap = std::min(line.rightX, row.rightX) - std::max(line.leftX, row.leftX);
  return 2 * overlap >= row.rightX - row.leftX;
}

enum class PairShape { kNoWalls, kNotBoxes, kBoxes };

// The walls of the pair (A, B) after the shape rules. kNotBoxes: at least 4
// walls cross both lines, but their spacing is not that of boxes.
PairShape PairWalls(const BoxRow& a, const BoxRow& b, std::int32_t distance,
                    const EnhancedOptions& options, std::vector<TickRun>& walls) {
  const std::int32_t overlapLeft = std::max(a.leftX, b.leftX);
  const std::int32_t overlapRight = std::min(a.rightX, b.rightX);
  walls = MatchWalls(a, b, distance, options);
  if (walls.size() < 2) return PairShape::kNoWalls;
  const bool crossed = walls.size() >= static_cast<std::size_t>(kMinMatchedWalls);
  const PairShape failed = crossed ? PairShape::kNotBoxes : PairShape::kNoWalls;
  const double d = PairDistanceAt(a, b, (walls.front().firstX + walls.back().lastX) / 2.0);
  if (options.strokeWalls) DropStrokeWalls(walls, d, options.boxLikeRatio);
  // A row of wide boxes passes the shape as it stands alone (wideBoxRows).
  const bool wide = options.boxShapeGuard && options.wideBoxRows &&
                    !LooksLikeBoxes(walls, d, options.boxLikeRatio, 1) &&
                    IsWideBoxRow(a, b, walls, d);
  if (options.boxShapeGuard && !wide && !LooksLikeBoxes(walls, d, options.boxLikeRatio, 1)) {
    return failed;
  }
  if (options.missedWalls) {
    AddMissedWalls(walls, UnmatchedRuns(a, b), d, options.boxLikeRatio, options.missedWallTolerance,
                   overlapLeft - kRowTickMargin, overlapRight + kRowTickMargin);
    if (options.boxShapeGuard && !wide && !LooksLikeBoxes(walls, d, options.boxLikeRatio, 2)) {
      return failed;
    }
  }
  if (walls.size() < static_cast<std::size_t>(kMinMatchedWalls)) return failed;
  if (d < options.smallRowDistance && !HasRegularPitch(walls, d, kMinSmallRowIntervals)) {
    return failed;
  }
  if (options.wallsToLineEnds && HasRegularPitch(walls, d, kMinMatchedWalls - 1)) {
    // A row of boxes at one pitch: its outer walls may stand where the longer
    // line begins or ends, past the end of a shorter one that lost its ends.
    AddWallsToLineEnds(walls, UnmatchedRuns(a, b), d, options.boxLikeRatio,
                       options.missedWallTolerance, std::min(a.leftX, b.leftX),
                       std::max(a.rightX, b.rightX) + kLineEndSlack);
  }
  return PairShape::kBoxes;
}

// Keeps only the tick runs that overlap the row's ends widened by 10 pixels.
void TrimTicksToRow(BoxRow& row) {
  const auto outside = [&row](const TickRun& run) {
    return run.lastX < row.leftX - kRowTickMargin || run.firstX > row.rightX + kRowTickMargin;
  };
  std::erase_if(row.upTicks, outside);
  std::erase_if(row.downTicks, outside);
}

// The median interval of at least half the pair distance between
// neighbouring walls; 0 when there is none.
double WallPitch(const std::vector<TickRun>& walls, double distance) {
  std::vector<std::int32_t> intervals;
  for (std::size_t i = 1; i < walls.size(); ++i) {
    const std::int32_t w = WallCentre(walls[i]) - WallCentre(walls[i - 1]);
    if (w >= distance / 2) intervals.push_back(w);
  }
  if (intervals.empty()) return 0;
  std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
  return intervals[intervals.size() / 2];
}

// With rowsToLineEnds: where both lines of the row go on past its outer
// wall by less than kLineEndPitches pitches and end within half a pitch of
// each other, the row's box there lost its wall (handwriting over it): the
// row reaches to the lines' ends. A line that runs on alone (a table rule,
// the line of the next row) does not move the row's end.
constexpr double kLineEndPitches = 1.5;

void ReachLineEnds(BoxRow& a, const LineSegment& top, const LineSegment& bottom, double pitch) {
  if (pitch <= 0) return;
  const std::int32_t reach = static_cast<std::int32_t>(kLineEndPitches * pitch);
  const std::int32_t right = std::max(top.rightX, bottom.rightX) + kLineEndSlack;
  if (std::abs(top.rightX - bottom.rightX) <= pitch / 2 && right > a.rightX &&
      right - a.rightX < reach) {
    a.rightX = right;
  }
  const std::int32_t left = std::min(top.leftX, bottom.leftX);
  if (std::abs(top.leftX - bottom.leftX) <= pitch / 2 && left < a.leftX && a.leftX - left < reach) {
    a.leftX = left;
  }
}

void Merge(Pairing& p, BoxRow& a, BoxRow& b, BoxRow* beforeB, std::vector<TickRun> walls) {
  BoxRow* const afterB = b.next;
  const bool marked = IsBottomLine(p, a.topLine) || IsBottomLine(p, b.topLine);
  if (!(p.options.stackedRows && marked)) SplitPairLines(&a, &b, p.segmentList, p.records);
  if (p.options.stackedRows) {
    // The split gave some rows new ends: their tables keep only their own runs.
    for (BoxRow* row = a.next; row && row != afterB; row = row->next) {
      if (!row->bottomLine) TrimTicksToRow(*row);
    }
  }
  // The distance where the walls are: on a skewed page the left end of A
  // and the right end of B lie rows apart.
  const double distance = PairDistanceAt(a, b, (walls.front().firstX + walls.back().lastX) / 2.0);
  a.bottomLine = b.topLine;
  a.upTicks = walls;
  a.downTicks = std::move(walls);
  a.leftX = a.downTicks.front().firstX;
  a.rightX = a.downTicks.back().lastX;
  if (p.options.rowsToLineEnds && a.topLine && b.topLine) {
    ReachLineEnds(a, *a.topLine, *b.topLine, WallPitch(a.downTicks, distance));
  }
  a.rightY = b.rightY;
  a.height = b.topLine->thickness + static_cast<std::int32_t>(std::lround(distance)) + 1;
  if (p.options.stackedRows) {
    p.bottomLines.push_back({b.topLine, a.leftX, a.rightX});  // B stays as a candidate of its own
    return;
  }
  BoxRow* previous = beforeB;
  while (previous->next != &b) previous = previous->next;
  previous->next = b.next;
  p.records.FreeBoxRow(&b);
}

// A partner found for A, with the row before it in the list and the walls
// the pair would keep.
struct Partner {
  BoxRow* row = nullptr;
  BoxRow* before = nullptr;
  std::vector<TickRun> walls;
};

bool SearchPartner(Pairing& p, BoxRow& a) {
  Partner shorter;  // the first partner that runs along less than half of A
  BoxRow* previous = &a;
  for (BoxRow* b = a.next; b; previous = b, b = b->next) {
    if (b->topY > a.topY + kMaxPairDistance) break;
    if (std::abs(a.angle - b->angle) > kMaxPairAngleDifference) continue;
    // The lines' distance where they overlap, not at their left ends, which
    // may lie far apart on a skewed page.
    const double middle = (std::max(a.leftX, b->leftX) + std::min(a.rightX, b->rightX)) / 2.0;
    const double distance = PairDistanceAt(a, *b, middle);
    if (distance < p.options.minPairDistance) continue;
    if (b->bottomLine || IsBottomLineAlong(p, b->topLine, a.leftX, a.rightX)) continue;
    std::vector<TickRun> walls;
    const PairShape shape = PairWalls(a, *b, std::lround(distance), p.options, walls);
    // Walls that cross a line along most of this one on their way down end
    // the search: the rows beyond are bands of the same table.
    if (shape == PairShape::kNotBoxes && p.options.stopAtCrossedLine && SpansMostOf(*b, a)) {
      break;
    }
    if (shape != PairShape::kBoxes) continue;
    if (p.options.preferLongPartner && !SpansMostOf(*b, a)) {
      if (!shorter.row) shorter = {b, previous, std::move(walls)};
      continue;
    }
    Merge(p, a, *b, previous, std::move(walls));
    return true;
  }
  if (!shorter.row) return false;
  Merge(p, a, *shorter.row, shorter.before, std::move(shorter.walls));
  return true;
}

}  // namespace

void PairBoxRowsEnhanced(BoxRow*& boxRowList, LineSegment*& segmentList, RecordStore& records,
                         const EnhancedOptions& options) {
  Pairing p{segmentList, records, options, {}};
  KeepPairedRows(boxRowList, records, [&p](BoxRow& a) {
    return !a.downTicks.empty() && SearchPartner(p, a) ? PairSearch::kPaired
                                                       : PairSearch::kNoPartner;
  });
}

}  // namespace ostrel::engine
