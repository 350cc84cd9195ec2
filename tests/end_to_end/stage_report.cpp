// SPDX-License-Identifier: Apache-2.0
#include "end_to_end/stage_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>

namespace ostrel::testing {
namespace {

// Section names in the order the text writes them; ParseStageReport accepts headings only in this
// order.
constexpr const char* kSections[] = {"lines", "rows", "walls", "erased"};
// A classic report has the first three sections; an enhanced one all four.
constexpr std::size_t kClassicSections = 3;

// Writes a line's fields as one space-separated text; member lines are described recursively, each
// in brackets, so a grouped line ends "members [..] [..]".
std::string DescribeLine(const LineInfo& line) {
  std::ostringstream text;
  text << line.leftX << " " << line.leftY << " " << line.rightX << " " << line.rightY << " span "
       << line.span << " covered " << line.coveredLength << " thickness " << line.thickness
       << " density " << line.density << " kind " << line.kind;
  if (!line.members.empty()) {
    text << " members";
    for (const LineInfo& member : line.members) {
      text << " [" << DescribeLine(member) << "]";
    }
  }
  return text.str();
}

// %.12g gives text that does not depend on stream precision: 0.0123456789012345 becomes
// 0.0123456789012, where a default stream would write 0.0123457.
std::string DescribeAngle(double angle) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", angle);
  return text;
}

// The sections in the order of kSections.
template <typename Report>
auto Sections(Report& stages) {
  // Serves both const and mutable reports, giving pointers to the four vectors so callers index a
  // section by its kSections position.
  return std::array{&stages.lines, &stages.rows, &stages.walls, &stages.erased};
}

}  // namespace

// One rows entry per report row, in order; each row's wall runs go into the one flat walls
// section, tagged with that row's index.
StageReport MakeStageReport(const RemovalReport& report) {
  StageReport stages;
  for (const LineInfo& line : report.lines) stages.lines.push_back(DescribeLine(line));
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    const BoxRowInfo& row = report.rows[i];
    std::ostringstream text;
    text << row.leftX << " " << row.topY << " " << row.rightX << " " << row.rightY << " height "
         << row.height << " angle " << DescribeAngle(row.angle) << " top ["
         << DescribeLine(row.topLine) << "] bottom [" << DescribeLine(row.bottomLine) << "]";
    stages.rows.push_back(text.str());
    for (const TickRunInfo& wall : row.downTicks) {
      std::ostringstream run;
      run << "row " << i << " x " << wall.firstX << " to " << wall.lastX << " length "
          << wall.meanLength << " columns " << wall.columnCount;
      stages.walls.push_back(run.str());
    }
  }
  return stages;
}

StageReport MakeEnhancedStageReport(const RemovalReport& report) {
  // The loop below relies on this giving exactly one rows entry per report row, in the same order,
  // so stages.rows[i] matches report.rows[i].
  StageReport stages = MakeStageReport(report);
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    const BoxRowInfo& row = report.rows[i];
    std::ostringstream text;
    // Outer lines are written only when their kind is nonzero.
    if (row.outerTopLine.kind != 0) text << " outer top [" << DescribeLine(row.outerTopLine) << "]";
    if (row.outerBottomLine.kind != 0) {
      text << " outer bottom [" << DescribeLine(row.outerBottomLine) << "]";
    }
    const auto inferred = std::count_if(row.cells.begin(), row.cells.end(),
                                        [](const CellInfo& cell) { return cell.inferred; });
    text << " boxes " << row.cells.size() << " inferred " << inferred;
    stages.rows[i] += text.str();
  }
  // There is always one erased entry, so an enhanced report always writes the fourth section.
  stages.erased.push_back("pixels " + std::to_string(report.erasedPixels));
  return stages;
}

std::string StageReportText(const StageReport& stages) {
  std::ostringstream text;
  text << "# What each stage of the removal found on this page; checked by the golden test.\n";
  const auto sections = Sections(stages);
  for (std::size_t k = 0; k < sections.size(); ++k) {
    // The three classic sections are written even when empty; later ones only when they have
    // entries, so a classic report has no erased heading.
    if (k >= kClassicSections && sections[k]->empty()) continue;
    text << kSections[k] << " " << sections[k]->size() << "\n";
    // The two-space indent is what ParseStageReport uses to tell entries from headings.
    for (const std::string& entry : *sections[k]) text << "  " << entry << "\n";
  }
  return text.str();
}

bool ParseStageReport(const std::string& text, StageReport& stages) {
  // Cleared first; on false, stages holds whatever was read before the failure.
  stages = StageReport{};
  std::istringstream in(text);
  std::string line;
  std::vector<std::string>* section = nullptr;
  std::size_t expected = 0;
  std::size_t sectionsSeen = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("  ", 0) == 0) {
      // An entry before any heading fails.
      if (!section) return false;
      section->push_back(line.substr(2));
      continue;
    }
    // A new heading first checks that the previous section got its declared count.
    if (section && section->size() != expected) return false;
    std::istringstream head(line);
    std::string name;
    // Headings must follow kSections order; a fifth heading fails.
    if (!(head >> name >> expected) || sectionsSeen >= std::size(kSections) ||
        name != kSections[sectionsSeen]) {
      return false;
    }
    section = Sections(stages)[sectionsSeen];
    ++sectionsSeen;
  }
  return sectionsSeen >= kClassicSections && section->size() == expected;
}

}  // namespace ostrel::testing
