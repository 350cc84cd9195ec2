// Line detection: evidence maps, segment tracing, ordering and grouping.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"
#include "engine/engine_state.h"

namespace ostrel::engine {

enum class EdgeMapKind { kTransition, kTopEdge };

// Resets the previous run's state, builds the ReducedMap, clears its border,
// derives the TransitionMap and TopEdgeMap into `state`, then traces and
// groups the lines. 0 when tracing was started, 1 when a map cannot be made.
int BuildLineEvidence(EngineState& state, const BitPlane& workImage);

// One bit per WorkImage byte: set where the byte holds at least `threshold`
// ink pixels. False when the map cannot be allocated.
bool BuildReducedMap(const BitPlane& workImage, std::int32_t threshold, BitPlane& reducedMap,
                     AllocationGuard& guard);

// The TransitionMap (A XOR B) or TopEdgeMap ((NOT A) AND B) of consecutive
// ReducedMap rows. False when the map cannot be allocated.
bool BuildEdgeMap(const BitPlane& reducedMap, EdgeMapKind kind, BitPlane& edgeMap,
                  AllocationGuard& guard);

// Traces the chains of the TransitionMap into the SegmentList, then orders
// and groups them. 0, or 1 without a TransitionMap or working copy.
int TraceLineSegments(EngineState& state, const BitPlane& workImage);

// Clears the first set bit of column c below row r (from r + 1 to the last row).
void ClearNextBitBelow(BitPlane& plane, std::int32_t r, std::int32_t c);

// Orders the SegmentList, merges collinear runs into groups, prunes them and
// drops top-level short pieces. Always 0.
int OrderAndGroupSegments(EngineState& state);

}  // namespace ostrel::engine
