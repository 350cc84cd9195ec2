/* SPDX-License-Identifier: Apache-2.0 */
// Shared helpers of the line detection tests: running line detection on a
// drawn image with the parameters of a removal run, and reading its results.
#pragma once

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "lines/lines.h"
#include "ostrel/ostrel.hpp"
#include "support/drawing.h"

namespace ostrel {
void PrintTo(const LineInfo& line, std::ostream* os);
}  // namespace ostrel

namespace ostrel::engine::testing {

// A map position as (row, column).
using Position = std::pair<std::int32_t, std::int32_t>;

// Line detection of a removal run on `work` with the state's parameters,
// into the state's maps and SegmentList.
bool BuildLineEvidence(EngineState& state, const BitPlane& work);

// Tracing of the state's TransitionMap into its SegmentList.
bool TraceLineSegments(EngineState& state, const BitPlane& work,
                       ScanMode scan = ScanMode::kWordSkipping);

// Runs BuildLineEvidence on `image` with `params`; the state holds the maps
// and the SegmentList afterwards.
std::unique_ptr<EngineState> Detect(const MonoImage& image,
                                    const EngineParams& params = DetectionParams(),
                                    std::int64_t refuseAllocation = 0);

// The set bits of a map in scan order.
std::vector<Position> SetPositions(const BitPlane& map);

// Every position (row, column) for rows in `rows` and columns c0 .. c1.
std::vector<Position> Positions(std::initializer_list<std::int32_t> rows, std::int32_t c0,
                                std::int32_t c1);

// The top-level records (with their members) in list order.
std::vector<LineInfo> Lines(const LineSegment* head);

// Puts records with the fields of `lines` (members left out) at the end of
// the state's SegmentList, in that order; false when a record is refused.
bool AppendLines(EngineState& state, const std::vector<LineInfo>& lines);

// A traced record with these fields (no members).
LineInfo Line(std::int32_t leftX, std::int32_t leftY, std::int32_t rightX, std::int32_t rightY,
              std::int32_t span, std::int32_t covered, std::int32_t thickness, std::int32_t density,
              std::int32_t kind);

}  // namespace ostrel::engine::testing
