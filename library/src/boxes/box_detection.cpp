// Box detection: the tick scan along every line, the pairing of lines into
// rows of boxes (with group line splitting) and the fill test.
#include "boxes/boxes.h"
#include "boxes/tick_scan.h"

namespace ostrel::engine {

int DetectBoxRows(EngineState& state, const BitPlane* workImage, LineSegment* firstSegment) {
  if (!workImage) return 100;
  ClearBoxRows(state);
  // A scan that runs out of memory keeps the rows it made; they go on as usual.
  ScanTicks(state, *workImage, firstSegment);
  PairBoxRows(state, firstSegment);
  DropFilledRows(state, *workImage);
  return 0;
}

void ClearBoxRows(EngineState& state) {
  BoxRow* row = state.boxRowList;
  while (row) {
    BoxRow* next = row->next;
    state.FreeBoxRow(row);  // releases both tick tables with the record
    row = next;
  }
  state.boxRowList = nullptr;
}

}  // namespace ostrel::engine
