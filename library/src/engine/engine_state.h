// EngineState: everything one removal run works on besides the WorkImage:
// its working copy of the EngineParams, the evidence maps, the SegmentList,
// the BoxRowList and the memory of their records. The run owns it and
// releases it at its end, so runs on different threads never share state.
#pragma once

#include <memory>
#include <vector>

#include "engine/allocation_guard.h"
#include "engine/bit_plane.h"
#include "engine/engine_params.h"
#include "engine/records.h"

namespace ostrel::engine {

class EngineState {
 public:
  explicit EngineState(const EngineParams& startParams = kDefaultEngineParams,
                       AllocationGuard guard = AllocationGuard());
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;
  ~EngineState();

  EngineParams params;
  AllocationGuard allocation;

  // Evidence maps (empty planes when absent).
  BitPlane transitionMap;
  BitPlane topEdgeMap;

  LineSegment* segmentList = nullptr;  // head
  BoxRow* boxRowList = nullptr;        // head

  // A new zero-filled record, or null when memory cannot be had.
  LineSegment* NewSegment();
  BoxRow* NewBoxRow();
  // Returns a record that has been unlinked from every list. Its memory is
  // reused by the state; tick tables are released at once.
  void FreeSegment(LineSegment* segment);
  void FreeBoxRow(BoxRow* row);

  // Frees every top-level segment of the SegmentList with its members.
  void ClearSegmentList();

 private:
  std::vector<std::unique_ptr<LineSegment>> segmentStore_;
  std::vector<std::unique_ptr<BoxRow>> boxRowStore_;
  std::vector<LineSegment*> freeSegments_;
  std::vector<BoxRow*> freeBoxRows_;
};

}  // namespace ostrel::engine
