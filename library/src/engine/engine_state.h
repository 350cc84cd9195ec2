/* SPDX-License-Identifier: Apache-2.0 */
// EngineState: everything one removal run works on besides the WorkImage:
// its stored EngineParams, the evidence maps, the SegmentList, the BoxRowList
// and the store of their records. The run owns it and releases it at its end,
// so runs on different threads never share state. The pipeline hands each
// stage the parts it reads and writes (pipelines/classic_pipeline.h).
#pragma once

#include "engine/allocation_guard.h"
#include "engine/bit_plane.h"
#include "engine/engine_params.h"
#include "engine/record_store.h"
#include "engine/records.h"

namespace ostrel::engine {

class EngineState {
 public:
  explicit EngineState(const EngineParams& startParams = kDefaultEngineParams,
                       AllocationGuard guard = AllocationGuard())
      : params(startParams), allocation(guard) {}
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  EngineParams params;
  AllocationGuard allocation;
  // Whether the run finds each row's cells: only a caller that reads the
  // rows back wants them, and a run through the C interface cannot.
  bool findCells = true;

  // Evidence maps (empty planes when absent).
  BitPlane transitionMap;
  BitPlane topEdgeMap;

  LineSegment* segmentList = nullptr;  // head
  BoxRow* boxRowList = nullptr;        // head

  RecordStore records{allocation};  // after `allocation`, which it refers to
};

}  // namespace ostrel::engine
