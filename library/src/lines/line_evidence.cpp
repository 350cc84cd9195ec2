// SPDX-License-Identifier: Apache-2.0
// BuildLineEvidence: line detection of a run. Builds the evidence maps of the
// WorkImage and traces the lines through them.
#include <algorithm>

#include "lines/evidence_maps.h"
#include "lines/lines.h"

namespace ostrel::engine {

namespace {
constexpr std::int32_t kBorderRows = 3;  // map rows cleared at the top and at the bottom
}  // namespace

void ClearReducedMapBorder(BitPlane& map) {
  const std::int32_t rows = map.height;
  auto clearRow = [&map](std::int32_t r) {
    for (std::int32_t b = 0; b < map.stride; ++b) ByteAt(map, r, b) = 0;
  };
  for (std::int32_t r = 0; r < rows && r < kBorderRows; ++r) clearRow(r);
  for (std::int32_t r = std::max(kBorderRows, rows - kBorderRows); r < rows; ++r) clearRow(r);
  // Map column 0 (WorkImage pixels 0 to 7) of every row; the right end stays.
  if (map.stride <= 0) return;
  for (std::int32_t r = 0; r < rows; ++r) {
    ByteAt(map, r, 0) = static_cast<std::uint8_t>(ByteAt(map, r, 0) & ~MaskOf(0));
  }
}

bool BuildLineEvidence(const BitPlane& workImage, const EngineParams& params, RecordStore& records,
                       BitPlane& transitionMap, BitPlane& topEdgeMap, LineSegment*& segmentList) {
  records.FreeSegmentList(segmentList);
  ReleasePlane(topEdgeMap);
  ReleasePlane(transitionMap);

  BitPlane reducedMap;
  AllocationGuard& guard = records.allocation;
  if (!BuildReducedMap(workImage, params.densityThreshold, reducedMap, guard)) return false;
  ClearReducedMapBorder(reducedMap);
  if (!BuildEdgeMap(reducedMap, EdgeMapKind::kTransition, transitionMap, guard)) return false;
  if (!BuildEdgeMap(reducedMap, EdgeMapKind::kTopEdge, topEdgeMap, guard)) return false;
  ReleasePlane(reducedMap);

  // With a threshold of 8 or more the maps mark full bytes only, and every
  // run that tracing measures covers full bytes.
  constexpr std::int32_t kFullByteThreshold = 8;
  TraceLineSegments(workImage, transitionMap, params, records, segmentList,
                    params.densityThreshold >= kFullByteThreshold ? MapOrigin::kFullBytesOfImage
                                                                  : MapOrigin::kAny);
  return true;
}

}  // namespace ostrel::engine
