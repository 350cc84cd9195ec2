#include "engine/pipeline.h"

#include "boxes/boxes.h"
#include "erase/erase.h"
#include "lines/lines.h"

namespace ostrel::engine {

int ProcessMonoBitmap(MonoBitmap& bitmap, EngineState& state) {
  BitPlane workImage;
  if (!MakeWorkImage(bitmap, workImage, state.allocation)) return 1;
  RunRemovalPipeline(state, workImage);
  StoreWorkImage(workImage, bitmap);
  return 0;
}

int RunRemovalPipeline(EngineState& state, BitPlane& workImage) {
  constexpr std::int32_t kValueSize = sizeof(std::int32_t);
  // A plane without bytes (width or height 0) holds nothing to find, and its
  // other dimension may still be near 2^31: the stages would walk it in vain.
  if (workImage.byteCount == 0) return 0;

  // Detection traces shorter pieces and taller runs than the stored defaults.
  std::int32_t savedMaxRunHeight = 0;
  std::int32_t savedMinLineLength = 0;
  GetEngineParam(state.params, kMaxRunHeight, kValueSize, &savedMaxRunHeight);
  GetEngineParam(state.params, kMinLineLength, kValueSize, &savedMinLineLength);
  SetEngineParam(state.params, kMaxRunHeight, kValueSize, &kTracingMaxRunHeight);
  SetEngineParam(state.params, kMinLineLength, kValueSize, &kTracingMinLineLength);

  // 1. Line detection: evidence maps, tracing, ordering and grouping.
  BuildLineEvidence(state, workImage);

  // 2. Box detection: tick scan, pairing with line splitting, fill test.
  DetectBoxRows(state, &workImage, state.segmentList);

  SetEngineParam(state.params, kMaxRunHeight, kValueSize, &savedMaxRunHeight);
  SetEngineParam(state.params, kMinLineLength, kValueSize, &savedMinLineLength);

  // 3. Erasure: both lines and the walls of every accepted row of boxes.
  EraseBoxRows(state, workImage);
  return 0;
}

int ResetEngineState(EngineState& state) {
  state.ClearSegmentList();
  ReleasePlane(state.topEdgeMap);
  ReleasePlane(state.transitionMap);
  return 0;
}

}  // namespace ostrel::engine
