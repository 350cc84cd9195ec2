/* SPDX-License-Identifier: Apache-2.0 */
// The stage report of a removal: what line detection found, the rows of boxes
// box detection kept, and the walls erased in each row, one record a line of
// text. Committed beside each golden page (*.stages), it tells which stage
// moved when a page's pixels change.
#pragma once

#include <string>
#include <vector>

#include "ostrel/ostrel.hpp"

namespace ostrel::testing {

struct StageReport {
  std::vector<std::string> lines;  // one entry per line (groups with their members)
  std::vector<std::string> rows;   // one entry per row of boxes: ends, height, angle, lines
  std::vector<std::string> walls;  // one entry per wall: its row and its tick run
  // Enhanced reports only: the ink the removal took ("pixels N"); empty, and
  // left out of the text, in a classic report.
  std::vector<std::string> erased;
};

StageReport MakeStageReport(const RemovalReport& report);

// The enhanced mode's report: each row also names its second lines (double
// top or bottom lines) and its boxes, and the erased ink is counted.
StageReport MakeEnhancedStageReport(const RemovalReport& report);

// The report as text: a section per stage, each headed by its name and count.
std::string StageReportText(const StageReport& stages);

// Reads the text back (with or without the erased section); false when it
// is not a stage report.
bool ParseStageReport(const std::string& text, StageReport& stages);

}  // namespace ostrel::testing
