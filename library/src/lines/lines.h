/* SPDX-License-Identifier: Apache-2.0 */
// Line detection: evidence maps, segment tracing, ordering and grouping.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"
#include "engine/engine_params.h"
#include "engine/record_store.h"
#include "lines/map_scan.h"

namespace ostrel::engine {

enum class EdgeMapKind { kTransition, kTopEdge };

// What tracing may take for granted about the TransitionMap.
enum class MapOrigin {
  kAny,  // any map: the ink under every run is counted on the WorkImage
  // Built from this WorkImage's full bytes alone (density threshold 8 or
  // more) by the map builders: every run below a top that tracing measures
  // covers full bytes only, so a run of i rows holds 8i ink pixels.
  kFullBytesOfImage,
};

// Line detection of one run. Releases what an earlier run left in the maps
// and the list, builds the ReducedMap of `workImage` at the density
// threshold of `params`, clears its border, derives `transitionMap` and
// `topEdgeMap` from it, then traces, orders and groups the lines into
// `segmentList` (TraceLineSegments). False when a map cannot be made: the
// list then stays empty.
bool BuildLineEvidence(const BitPlane& workImage, const EngineParams& params, RecordStore& records,
                       BitPlane& transitionMap, BitPlane& topEdgeMap, LineSegment*& segmentList);

// One bit per WorkImage byte: set where the byte holds at least `threshold`
// ink pixels. False when the map cannot be allocated.
bool BuildReducedMap(const BitPlane& workImage, std::int32_t threshold, BitPlane& reducedMap,
                     AllocationGuard& guard);
// The same, one position at a time: the reference for BuildReducedMap.
bool BuildReducedMapPlain(const BitPlane& workImage, std::int32_t threshold, BitPlane& reducedMap,
                          AllocationGuard& guard);

// The TransitionMap (A XOR B) or TopEdgeMap ((NOT A) AND B) of consecutive
// ReducedMap rows. False when the map cannot be allocated.
bool BuildEdgeMap(const BitPlane& reducedMap, EdgeMapKind kind, BitPlane& edgeMap,
                  AllocationGuard& guard);
// The same, one position at a time: the reference for BuildEdgeMap.
bool BuildEdgeMapPlain(const BitPlane& reducedMap, EdgeMapKind kind, BitPlane& edgeMap,
                       AllocationGuard& guard);

// Traces the chains of `transitionMap` into `segmentList` (empty before),
// then orders and groups the list. Runs that cannot belong to
// a line and short chains away from solid ink are dropped from the map, as
// erasure reads it afterwards. `scan` picks the word-skipping scan of the
// working copy or the plain one it is tested against; with
// kFullBytesOfImage the word-skipping scan takes the ink under a run from
// its height instead of counting the WorkImage bytes. False without a map,
// or when memory runs out (the records made so far stay).
bool TraceLineSegments(const BitPlane& workImage, BitPlane& transitionMap,
                       const EngineParams& params, RecordStore& records, LineSegment*& segmentList,
                       MapOrigin origin = MapOrigin::kAny, ScanMode scan = ScanMode::kWordSkipping);

// Clears the first set bit of column c below row r (from r + 1 to the last row).
void ClearNextBitBelow(BitPlane& plane, std::int32_t r, std::int32_t c);

// Orders the list, merges collinear runs (ends at most `groupingGap` map
// columns apart) into groups, prunes them and drops top-level short pieces.
void OrderAndGroupSegments(LineSegment*& segmentList, std::int32_t groupingGap,
                           RecordStore& records);

// Sets a group record's ends, covered length, thickness and density from its
// members, as the grouping walk does for the members it joins.
void DescribeLineGroup(LineSegment& group);

}  // namespace ostrel::engine
