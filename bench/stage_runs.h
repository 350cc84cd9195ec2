/* SPDX-License-Identifier: Apache-2.0 */
// The stages of a removal run, called one at a time as the pipeline calls
// them, for the benchmarks that time a single stage.
#pragma once

#include "boxes/boxes.h"
#include "engine/engine_state.h"
#include "erase/erase.h"
#include "lines/lines.h"

namespace ostrel::bench {

// Line detection on `page` into the state's maps and SegmentList.
inline void DetectLines(engine::EngineState& state, const engine::BitPlane& page) {
  engine::BuildLineEvidence(page, engine::DetectionParams(state.params), state.records,
                            state.transitionMap, state.topEdgeMap, state.segmentList);
}

// Line and box detection on `page`: the rows erasure works on.
inline void DetectRows(engine::EngineState& state, const engine::BitPlane& page) {
  DetectLines(state, page);
  engine::DetectBoxRows(&page, state.segmentList, state.records, state.boxRowList);
}

// What erasure reads of the state.
inline engine::LineErasure ErasureOf(const engine::EngineState& state) {
  return {{state.transitionMap, state.topEdgeMap}, state.params.eraseSelection};
}

}  // namespace ostrel::bench
