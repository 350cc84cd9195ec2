// SPDX-License-Identifier: Apache-2.0
// The enhanced box detection: tick scan, pairing, fill test, and the
// double lines of the rows kept.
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
  if (options.keepLetteredBands) DropLetteredBands(boxRowList, records);
  if (!options.doubleLines) return;
  for (BoxRow* row = boxRowList; row; row = row->next) {
    const CompanionLines doubled = FindCompanionLines(segmentList, *row, options.doubleLineGap);
    row->outerTopLine = doubled.ofTop;
    row->outerBottomLine = doubled.ofBottom;
  }
}

}  // namespace ostrel::engine
