// Placeholder until box detection lands: clears the list and finds nothing.
#include "boxes/boxes.h"

namespace ostrel::engine {

int DetectBoxRows(EngineState& state, const BitPlane* workImage, LineSegment* /*firstSegment*/) {
  if (!workImage) return 100;
  ClearBoxRows(state);
  return 0;
}

void ClearBoxRows(EngineState& state) {
  BoxRow* row = state.boxRowList;
  while (row) {
    BoxRow* next = row->next;
    state.FreeBoxRow(row);
    row = next;
  }
  state.boxRowList = nullptr;
}

}  // namespace ostrel::engine
