// SPDX-License-Identifier: Apache-2.0
// Erasure driver: the two lines and the walls of every accepted row of boxes.
#include "erase/erase.h"

namespace ostrel::engine {

void EraseBoxRows(const LineErasure& erasure, BitPlane& workImage, const BoxRow* boxRowList) {
  for (const BoxRow* row = boxRowList; row != nullptr; row = row->next) {
    EraseBoxRow(erasure, workImage, *row);
  }
}

void EraseBoxRow(const LineErasure& erasure, BitPlane& workImage, const BoxRow& row) {
  // A line whose kind is not selected stays; its row's walls go all the same.
  EraseLine(erasure, workImage, row.topLine);
  EraseLine(erasure, workImage, row.bottomLine);
  EraseWalls(workImage, row);
}

}  // namespace ostrel::engine
