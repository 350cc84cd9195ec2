// Box detection: tick scan along every line, pairing of lines into rows of
// boxes, group line splitting and the fill test.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"
#include "engine/engine_state.h"

namespace ostrel::engine {

// Builds the BoxRowList from the lines starting at `firstSegment`. Returns
// 100 when `workImage` is null (nothing changes), otherwise 0.
int DetectBoxRows(EngineState& state, const BitPlane* workImage, LineSegment* firstSegment);

// Frees every BoxRow of the list with its tick tables.
void ClearBoxRows(EngineState& state);

// Pairs the candidate rows of the BoxRowList (first fit in list order).
void PairBoxRows(EngineState& state, LineSegment* firstSegment);

// Matches A's down ticks against B's up ticks; writes the matched runs to
// `mergeBuffer` (room for A.downCount runs) and returns their number.
std::int32_t MatchTicks(const BoxRow& a, const BoxRow& b, TickRun* mergeBuffer);

// Splits group lines of an accepted pair that reach far beyond their partner.
void SplitPairLines(EngineState& state, BoxRow* a, BoxRow* b, LineSegment* firstSegment);

// Removes the paired rows whose boxes are mostly filled. Always 0.
int DropFilledRows(EngineState& state, const BitPlane& workImage);

}  // namespace ostrel::engine
