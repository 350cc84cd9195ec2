// SPDX-License-Identifier: Apache-2.0
// Box detection: the tick scan along every line, the pairing of lines into
// rows of boxes (with group line splitting) and the fill test.
#include "boxes/boxes.h"
#include "boxes/tick_scan.h"

namespace ostrel::engine {

int DetectBoxRows(const BitPlane* workImage, LineSegment*& segmentList, RecordStore& records,
                  BoxRow*& boxRowList) {
  if (!workImage) return kBoxDetectionWithoutImage;
  records.FreeBoxRowList(boxRowList);
  // A scan that runs out of memory keeps the rows it made; they go on as usual.
  ScanTicks(*workImage, segmentList, records, boxRowList);
  PairBoxRows(boxRowList, segmentList, records);
  DropFilledRows(*workImage, boxRowList, records);
  return kBoxDetectionDone;
}

}  // namespace ostrel::engine
