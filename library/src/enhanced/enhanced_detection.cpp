// The enhanced box detection: tick scan, pairing, fill test.
#include "boxes/boxes.h"
#include "enhanced/enhanced.h"

namespace ostrel::engine {

void DetectBoxRowsEnhanced(const BitPlane& workImage, LineSegment*& segmentList,
                           RecordStore& records, BoxRow*& boxRowList,
                           const EnhancedOptions& options) {
  records.FreeBoxRowList(boxRowList);
  ScanTicksEnhanced(workImage, segmentList, records, boxRowList, options);
  PairBoxRowsEnhanced(boxRowList, segmentList, records, options);
  DropFilledRows(workImage, boxRowList, records, options.rowFillRatio);
}

}  // namespace ostrel::engine
