// BuildLineEvidence: the first step of line detection. Builds the evidence
// maps of the WorkImage into the engine state and starts line tracing.
#include "engine/pipeline.h"
#include "lines/evidence_maps.h"
#include "lines/lines.h"

namespace ostrel::engine {

namespace {
constexpr std::int32_t kBorderRows = 3;  // map rows cleared at the top and at the bottom
}  // namespace

void ClearReducedMapBorder(BitPlane& map) {
  const std::int32_t rows = map.height;
  for (std::int32_t r = 0; r < rows; ++r) {
    if (r >= kBorderRows && r < rows - kBorderRows) continue;
    for (std::int32_t b = 0; b < map.stride; ++b) ByteAt(map, r, b) = 0;
  }
  // Map column 0 (WorkImage pixels 0 to 7) of every row; the right end stays.
  for (std::int32_t r = 0; r < rows; ++r) ClearBitIfInside(map, 0, r);
}

int BuildLineEvidence(EngineState& state, const BitPlane& workImage) {
  ResetEngineState(state);

  BitPlane reducedMap;
  if (!BuildReducedMap(workImage, state.params.densityThreshold, reducedMap, state.allocation)) {
    return 1;
  }
  ClearReducedMapBorder(reducedMap);
  if (!BuildEdgeMap(reducedMap, EdgeMapKind::kTransition, state.transitionMap, state.allocation)) {
    return 1;
  }
  if (!BuildEdgeMap(reducedMap, EdgeMapKind::kTopEdge, state.topEdgeMap, state.allocation)) {
    return 1;
  }
  ReleasePlane(reducedMap);

  TraceLineSegments(state, workImage);
  return 0;
}

}  // namespace ostrel::engine
