// SPDX-License-Identifier: Apache-2.0
#include "cells_json.h"

namespace ostrel::cli {

// Builds one object per cell, in the list's order. Corners become [x, y] pairs and box becomes
// [left, top, right, bottom], copied as the cell holds them.
nlohmann::json CellsToJson(const std::vector<CellInfo>& cells) {
  nlohmann::json list = nlohmann::json::array();
  for (const CellInfo& cell : cells) {
    nlohmann::json corners = nlohmann::json::array();
    for (const PagePoint& p : cell.corners) corners.push_back({p.x, p.y});
    list.push_back({{"index", cell.index},
                    {"field", cell.field},
                    {"corners", corners},
                    {"box", {cell.left, cell.top, cell.right, cell.bottom}},
                    {"inferred", cell.inferred}});
  }
  return list;
}

}  // namespace ostrel::cli
