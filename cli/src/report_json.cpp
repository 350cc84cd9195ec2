#include "report_json.h"

namespace ostrel::cli {
namespace {

nlohmann::json TicksToJson(const std::vector<TickRunInfo>& ticks) {
  nlohmann::json list = nlohmann::json::array();
  for (const TickRunInfo& t : ticks) {
    list.push_back({{"firstX", t.firstX},
                    {"lastX", t.lastX},
                    {"meanLength", t.meanLength},
                    {"columnCount", t.columnCount}});
  }
  return list;
}

}  // namespace

nlohmann::json LineToJson(const LineInfo& line) {
  nlohmann::json members = nlohmann::json::array();
  for (const LineInfo& member : line.members) members.push_back(LineToJson(member));
  return {{"leftX", line.leftX},         {"leftY", line.leftY},
          {"rightX", line.rightX},       {"rightY", line.rightY},
          {"span", line.span},           {"coveredLength", line.coveredLength},
          {"thickness", line.thickness}, {"density", line.density},
          {"kind", line.kind},           {"members", members}};
}

nlohmann::json RowToJson(const BoxRowInfo& row) {
  return {{"leftX", row.leftX},
          {"topY", row.topY},
          {"rightX", row.rightX},
          {"rightY", row.rightY},
          {"height", row.height},
          {"angle", row.angle},
          {"upTicks", TicksToJson(row.upTicks)},
          {"downTicks", TicksToJson(row.downTicks)},
          {"topLine", LineToJson(row.topLine)},
          {"bottomLine", LineToJson(row.bottomLine)}};
}

nlohmann::json ReportToJson(const std::vector<FileRecord>& files) {
  nlohmann::json list = nlohmann::json::array();
  for (const FileRecord& file : files) {
    nlohmann::json pages = nlohmann::json::array();
    for (std::size_t i = 0; i < file.pages.size(); ++i) {
      const PageRecord& page = file.pages[i];
      nlohmann::json rows = nlohmann::json::array();
      for (const BoxRowInfo& row : page.report.rows) rows.push_back(RowToJson(row));
      nlohmann::json lines = nlohmann::json::array();
      for (const LineInfo& line : page.report.lines) lines.push_back(LineToJson(line));
      pages.push_back({{"page", i + 1},
                       {"width", page.width},
                       {"height", page.height},
                       {"rows", rows},
                       {"lines", lines},
                       {"erasedPixels", page.report.erasedPixels},
                       {"removalSeconds", page.removalSeconds}});
    }
    nlohmann::json entry = {{"input", file.input},
                            {"status", file.error.empty() ? "ok" : "error"},
                            {"pages", pages},
                            {"seconds", file.seconds}};
    entry["output"] = file.output.empty() ? nlohmann::json(nullptr) : nlohmann::json(file.output);
    if (!file.error.empty()) entry["error"] = file.error;
    list.push_back(entry);
  }
  return {{"tool", "ostrel"},
          {"version", OSTREL_VERSION},
          {"coordinates",
           "pixels; y counts rows from the bottom row of the image, the row order in which the "
           "engine works (upTicks point toward the bottom, downTicks toward the top)"},
          {"files", list}};
}

}  // namespace ostrel::cli
