// BuildLineEvidence: the first step of line detection. Builds the evidence
// maps of the WorkImage into the engine state and starts line tracing.
#include <algorithm>

#include "engine/pipeline.h"
#include "lines/evidence_maps.h"
#include "lines/lines.h"
#include "lines/segment_tracing.h"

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

  // With a threshold of 8 or more the maps mark full bytes only, and every
  // run that tracing measures covers full bytes.
  constexpr std::int32_t kFullByteThreshold = 8;
  TraceLineSegmentsUsing(state, workImage, ScanMode::kWordSkipping,
                         state.params.densityThreshold >= kFullByteThreshold
                             ? MapOrigin::kFullBytesOfImage
                             : MapOrigin::kAny);
  return 0;
}

}  // namespace ostrel::engine
