// SPDX-License-Identifier: Apache-2.0
// Line erasure: clears a traced line byte column by byte column along its top
// edge, keeping the pixels of strokes that cross it.
//
// The walk reads the TransitionMap and the TopEdgeMap as line detection left
// them; one map bit stands for a whole WorkImage byte, so the erase works on
// bytes and looks at single pixels only to thin the row above the line.
// Every read outside the WorkImage counts as clear and every write outside it
// is skipped: a rule never reaches into another row.
//
// The erase runs the fast walk (line_walk_fast.cpp); the plain walk here
// checks every access and thins pixel by pixel, and is the reference against
// which the fast one is tested.
#include "erase/erase.h"
#include "erase/line_rules.h"

namespace ostrel::engine {
namespace {

using namespace line_rules;

// The walk over every column with every access checked, and the row above
// thinned pixel by pixel: the reference of the fast walk.
int EraseAlongTopEdgePlain(const LineEvidenceMaps& maps, BitPlane& workImage,
                           const LineSegment* line) {
  if (line == nullptr) return kWalkWithoutLine;
  const BitPlane& transitions = maps.transitionMap;
  const LineWalk walk = StartWalk(workImage, *line);
  if (walk.firstColumn >= walk.endColumn || !MapBit(transitions, walk.firstColumn, walk.leftRow)) {
    return kWalkDone;
  }
  const std::int32_t crossingLength = line->thickness + kCrossingExtraRows;
  const CheckedBytes checked{workImage};
  std::int32_t row = walk.leftRow;
  for (std::int32_t c = walk.firstColumn; c < walk.endColumn; ++c) {
    const std::int32_t runLength = RunLengthBelow(transitions, row, c, crossingLength);
    if (runLength < crossingLength) {
      // The line's rows in this column and the row below them.
      for (std::int32_t y = row + 1; y <= row + runLength + 1; ++y) {
        ApplyRowRules<false>(checked, walk, y, c);
      }
    }
    row = FollowTopEdge(maps.topEdgeMap, row, c + 1);
  }
  return kWalkDone;
}

}  // namespace

int EraseLine(const LineErasure& erasure, BitPlane& workImage, const LineSegment* line,
              const ColumnWindow& window) {
  if (line == nullptr) return kEraseNoLine;
  // A group is selected by its own kind only, whatever its members are.
  if ((line->kind & erasure.eraseSelection) == 0) return kEraseNotSelected;
  if (line->members != nullptr) {
    for (const LineSegment* member = line->members; member != nullptr; member = member->next) {
      EraseLineKeepingStrokes(erasure.maps, workImage, member, window);
    }
    return kEraseDone;
  }
  EraseLineKeepingStrokes(erasure.maps, workImage, line, window);
  return kEraseDone;
}

int EraseLineKeepingStrokes(const LineEvidenceMaps& maps, BitPlane& workImage,
                            const LineSegment* line, const ColumnWindow& window) {
  return line_rules::EraseAlongTopEdgeFast(maps, workImage, line, window);
}

int EraseLineKeepingStrokesPlain(const LineEvidenceMaps& maps, BitPlane& workImage,
                                 const LineSegment* line) {
  return EraseAlongTopEdgePlain(maps, workImage, line);
}

}  // namespace ostrel::engine
