// SPDX-License-Identifier: Apache-2.0
// The enhanced pipeline: the classic line detection with the options'
// density and run height, the enhanced box detection, then erasure.
#include "pipelines/enhanced_pipeline.h"

#include <algorithm>

#include "boxes/box_cells.h"
#include "enhanced/enhanced.h"
#include "lines/lines.h"
#include "pipelines/classic_pipeline.h"

namespace ostrel::engine {
// Returns kProcessNoWorkImage before any stage runs when the WorkImage cannot be made; otherwise
// runs the enhanced stages and copies the result back into the bitmap.
int ProcessMonoBitmapEnhanced(MonoBitmap& bitmap, EngineState& state,
                              const EnhancedOptions& options) {
  BitPlane workImage;
  if (!MakeWorkImage(bitmap, workImage, state.allocation)) return kProcessNoWorkImage;
  RunEnhancedPipeline(state, workImage, options);
  StoreWorkImage(workImage, bitmap);
  return kProcessDone;
}

EngineParams EnhancedDetectionParams(const EngineParams& stored, const EnhancedOptions& options) {
  EngineParams detection = DetectionParams(stored);
  // Out-of-range options are pulled into range, not refused: a density of 0 becomes 1, a run
  // height of 20 becomes 15.
  detection.densityThreshold = std::clamp(options.densityThreshold, 1, 8);
  detection.maxRunHeight = std::clamp(options.maxRunHeight, 2, 15);
  return detection;
}

void RunEnhancedPipeline(EngineState& state, BitPlane& workImage, const EnhancedOptions& options) {
  // A plane without bytes holds nothing to find, while its other dimension may still be huge.
  if (workImage.byteCount == 0) return;
  const EngineParams detection = EnhancedDetectionParams(state.params, options);
  BuildLineEvidence(workImage, detection, state.records, state.transitionMap, state.topEdgeMap,
                    state.segmentList);
  // Joining runs before box detection, so box rows are found on the joined lines.
  if (options.joinSkewedLines) {
    JoinCollinearLines(state.segmentList, detection.groupingGap, state.records);
  }
  DetectBoxRowsEnhanced(workImage, state.segmentList, state.records, state.boxRowList, options);
  // Unlike the classic pipeline, cells are always found, before erasure takes the lines.
  FindCells(workImage, state.boxRowList, state.allocation);
  if (options.keepLetterStems) DropLetterStems(state.boxRowList, state.records);
  // Erasure reads the stored erase selection, not the detection values, and both maps as line
  // detection left them.
  const LineErasure erasure{{state.transitionMap, state.topEdgeMap}, state.params.eraseSelection};
  EraseBoxRowsEnhanced(erasure, workImage, state.boxRowList, options);
}

}  // namespace ostrel::engine
