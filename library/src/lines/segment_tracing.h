// Internals of line tracing, for the tests that compare the word-skipping
// scan with the bit-by-bit reference and that check the record arithmetic.
#pragma once

#include <cstdint>

#include "engine/engine_state.h"
#include "lines/map_scan.h"

namespace ostrel::engine {

// What tracing may take for granted about the TransitionMap.
enum class MapOrigin {
  kAny,  // any map: the ink under every run is counted on the WorkImage
  // Built from this WorkImage's full bytes alone (density threshold 8 or
  // more) by the map builders: every run below a top that tracing measures
  // covers full bytes only, so a run of i rows holds 8i ink pixels.
  kFullBytesOfImage,
};

// TraceLineSegments with the given scan of the working copy. The word-
// skipping scan does not read the WorkImage bytes under the runs of a map
// of full bytes; the bit-by-bit scan always counts them.
int TraceLineSegmentsUsing(EngineState& state, const BitPlane& workImage, ScanMode mode,
                           MapOrigin origin = MapOrigin::kAny);

// Line density in percent of a chain of `columns` map columns with ink sum
// `inkSum` and the given thickness, truncated and limited to 100. A
// thickness of 0 (possible only on a hand-made map) gives 0.
std::int32_t ChainDensity(std::int64_t inkSum, std::int32_t columns, std::int32_t thickness);

// Thickness of a long chain: the mean of `measurements` run heights,
// rounded half up.
std::int32_t LongChainThickness(std::int64_t thicknessSum, std::int32_t measurements);

}  // namespace ostrel::engine
