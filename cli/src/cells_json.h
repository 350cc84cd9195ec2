/* SPDX-License-Identifier: Apache-2.0 */
// The boxes of a row in the JSON report, in page coordinates.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "ostrel/ostrel.hpp"

namespace ostrel::cli {

// [{"index", "field", "corners": [[x, y] x 4], "box": [left, top, right,
// bottom], "inferred"}, ...]; corners from the top-left clockwise, the box
// inclusive.
nlohmann::json CellsToJson(const std::vector<CellInfo>& cells);

}  // namespace ostrel::cli
