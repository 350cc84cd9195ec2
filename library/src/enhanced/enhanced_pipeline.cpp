// The enhanced pipeline: the classic line detection with the options'
// density and run height, the enhanced box detection, then erasure.
#include <algorithm>

#include "boxes/box_ink.h"
#include "boxes/boxes.h"
#include "engine/pipeline.h"
#include "enhanced/enhanced.h"
#include "lines/lines.h"

namespace ostrel::engine {
namespace {

// A box is filled above this share of ink.
constexpr double kFilledBoxShare = 0.4;

// A row is filled when more than rowFillRatio of its boxes, each the span between neighbouring
// down ticks, are over 40 percent ink. For example, 5 walls give 4 boxes, and 3 filled boxes give
// 0.75, which is filled at a ratio of 0.5. Rows with fewer than two walls or no bottom line are
// never filled.
bool IsRowFilledEnhanced(const BitPlane& workImage, const BoxRow& row, double rowFillRatio) {
  const std::int32_t boxes = row.DownCount() - 1;
  if (boxes <= 0 || !row.bottomLine) return false;
  const std::int32_t y0 = row.bottomLine->leftY;
  // The count never takes more rows than the bottom line's own row number.
  const std::int32_t rows = std::min(y0, row.height);
  std::int32_t filled = 0;
  for (std::int32_t i = 0; i < boxes; ++i) {
    const TickRun& left = row.downTicks[static_cast<std::size_t>(i)];
    const TickRun& right = row.downTicks[static_cast<std::size_t>(i) + 1];
    const BoxInk count = CountBoxInkPlain(workImage, left.lastX, right.firstX, y0, rows);
    // A box with no counted pixels does not count as filled.
    if (count.total > 0 &&
        static_cast<double>(count.ink) / static_cast<double>(count.total) > kFilledBoxShare) {
      ++filled;
    }
  }
  return static_cast<double>(filled) / static_cast<double>(boxes) > rowFillRatio;
}

}  // namespace

// When no work image can be made, the bitmap is returned untouched.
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
  // Out-of-range options are pulled into range, so a density of 0 becomes 1.
  detection.densityThreshold = std::clamp(options.densityThreshold, 1, 8);
  detection.maxRunHeight = std::clamp(options.maxRunHeight, 2, 15);
  return detection;
}

void RunEnhancedPipeline(EngineState& state, BitPlane& workImage, const EnhancedOptions& options) {
  // An empty image skips every step, and the state's lists stay as they were.
  if (workImage.byteCount == 0) return;
  BuildLineEvidence(workImage, EnhancedDetectionParams(state.params, options), state.records,
                    state.transitionMap, state.topEdgeMap, state.segmentList);
  DetectBoxRowsEnhanced(workImage, state.segmentList, state.records, state.boxRowList, options);
  // The erasure reads the transition and top-edge maps that BuildLineEvidence filled, so it must
  // come after it.
  const LineErasure erasure{{state.transitionMap, state.topEdgeMap}, state.params.eraseSelection};
  EraseBoxRowsEnhanced(erasure, workImage, state.boxRowList, state.segmentList, options);
}

void DetectBoxRowsEnhanced(const BitPlane& workImage, LineSegment*& segmentList,
                           RecordStore& records, BoxRow*& boxRowList,
                           const EnhancedOptions& options) {
  // Each run starts from an empty row list, as ScanTicksEnhanced expects.
  records.FreeBoxRowList(boxRowList);
  ScanTicksEnhanced(workImage, segmentList, records, boxRowList, options);
  PairBoxRowsEnhanced(boxRowList, segmentList, records, options);
  DropFilledRowsEnhanced(workImage, boxRowList, records, options);
}

void DropFilledRowsEnhanced(const BitPlane& workImage, BoxRow*& boxRowList, RecordStore& records,
                            const EnhancedOptions& options) {
  BoxRow* kept = nullptr;
  BoxRow* row = boxRowList;
  while (row) {
    BoxRow* next = row->next;
    if (IsRowFilledEnhanced(workImage, *row, options.rowFillRatio)) {
      (kept ? kept->next : boxRowList) = next;
      records.FreeBoxRow(row);
    } else {
      kept = row;
    }
    row = next;
  }
}

}  // namespace ostrel::engine
