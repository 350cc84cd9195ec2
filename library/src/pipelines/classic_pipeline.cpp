// SPDX-License-Identifier: Apache-2.0
#include "pipelines/classic_pipeline.h"

#include "boxes/box_cells.h"
#include "boxes/boxes.h"
#include "erase/erase.h"
#include "lines/lines.h"

namespace ostrel::engine {

int ProcessMonoBitmap(MonoBitmap& bitmap, EngineState& state) {
  BitPlane workImage;
  if (!MakeWorkImage(bitmap, workImage, state.allocation)) return kProcessNoWorkImage;
  RunRemovalPipeline(state, workImage);
  StoreWorkImage(workImage, bitmap);
  return kProcessDone;
}

void RunRemovalPipeline(EngineState& state, BitPlane& workImage) {
  // A plane without bytes (width or height 0) holds nothing to find, and its
  // other dimension may still be near 2^31: the stages would walk it in vain.
  if (workImage.byteCount == 0) return;

  // Detection traces shorter pieces and taller runs than the stored values.
  const EngineParams detection = DetectionParams(state.params);

  // 1. Lines: the evidence maps say where full bytes of ink begin and end
  // from row to row; the lines are the chains of run tops through them. When
  // a map cannot be made the list stays empty and nothing below is found.
  BuildLineEvidence(workImage, detection, state.records, state.transitionMap, state.topEdgeMap,
                    state.segmentList);

  // 2. Boxes: a line with strokes hanging from it pairs with a line below
  // whose strokes meet them; the filled rows are dropped, as they are text
  // on a ruled background rather than empty boxes.
  DetectBoxRows(&workImage, state.segmentList, state.records, state.boxRowList);

  // 3. Cells: the boxes between the walls, read before erasure takes the lines.
  if (state.findCells) FindCells(workImage, state.boxRowList, state.allocation);

  // 4. Erasure: both lines and the walls of every row. Walking a line reads
  // the two maps as detection left them, and keeps the strokes that cross it.
  const LineErasure erasure{{state.transitionMap, state.topEdgeMap}, state.params.eraseSelection};
  EraseBoxRows(erasure, workImage, state.boxRowList);
}

void ResetEngineState(EngineState& state) {
  state.records.FreeSegmentList(state.segmentList);
  ReleasePlane(state.topEdgeMap);
  ReleasePlane(state.transitionMap);
  state.records.FreeBoxRowList(state.boxRowList);
}

}  // namespace ostrel::engine
