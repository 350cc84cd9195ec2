// Erasure driver: the two lines and the walls of every accepted row of boxes.
#include "erase/erase.h"

namespace ostrel::engine {

int EraseBoxRows(const EngineState& state, BitPlane& workImage) {
  for (const BoxRow* row = state.boxRowList; row != nullptr; row = row->next) {
    EraseBoxRow(state, workImage, *row);
  }
  return 0;
}

int EraseBoxRow(const EngineState& state, BitPlane& workImage, const BoxRow& row) {
  // A line whose kind is not selected stays; its row's walls go all the same.
  EraseLine(state, workImage, row.topLine);
  EraseLine(state, workImage, row.bottomLine);
  EraseWalls(workImage, row);
  return 0;
}

}  // namespace ostrel::engine
