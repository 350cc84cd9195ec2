// SPDX-License-Identifier: Apache-2.0
#include "page_coordinates.h"

namespace ostrel::cli {

LineInfo LineOnPage(const LineInfo& line, std::int32_t pageHeight) {
  const std::int32_t lastRow = pageHeight - 1;
  LineInfo onPage = line;
  onPage.leftY = lastRow - line.leftY;
  onPage.rightY = lastRow - line.rightY;
  onPage.members.clear();
  for (const LineInfo& member : line.members)
    onPage.members.push_back(LineOnPage(member, pageHeight));
  return onPage;
}

CellInfo CellOnPage(const CellInfo& cell, std::int32_t pageHeight) {
  const std::int32_t lastRow = pageHeight - 1;
  CellInfo onPage = cell;
  // The engine's first corners lie on its top line, the lower one on the page.
  static constexpr int kFrom[4] = {3, 2, 1, 0};
  for (int k = 0; k < 4; ++k) {
    const PagePoint& p = cell.corners[kFrom[k]];
    onPage.corners[k] = {p.x, lastRow - p.y};
  }
  onPage.top = lastRow - cell.bottom;
  onPage.bottom = lastRow - cell.top;
  return onPage;
}

PageRow RowOnPage(const BoxRowInfo& row, std::int32_t pageHeight) {
  const std::int32_t lastRow = pageHeight - 1;
  PageRow onPage;
  onPage.leftX = row.leftX;
  onPage.leftY = lastRow - row.topY;
  onPage.rightX = row.rightX;
  onPage.rightY = lastRow - row.rightY;
  onPage.height = row.height;
  onPage.angle = 0.0 - row.angle;  // the engine's rows run up the page (0.0 - keeps +0)
  // The engine's "up" is towards the page's bottom, and its top line is the
  // lower one on the page.
  onPage.ticksDown = row.upTicks;
  onPage.ticksUp = row.downTicks;
  onPage.topLine = LineOnPage(row.bottomLine, pageHeight);
  onPage.bottomLine = LineOnPage(row.topLine, pageHeight);
  for (const CellInfo& cell : row.cells) onPage.cells.push_back(CellOnPage(cell, pageHeight));
  return onPage;
}

}  // namespace ostrel::cli
