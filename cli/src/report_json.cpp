// SPDX-License-Identifier: Apache-2.0
#include "report_json.h"

#include "cells_json.h"

namespace ostrel::cli {
namespace {

// Each tick run becomes an object of its four fields, in input order. An empty list gives [].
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

PageRecord MakePageRecord(std::int32_t width, std::int32_t height, const RemovalReport& report,
                          double removalSeconds, bool withLines) {
  PageRecord page;
  page.width = width;
  page.height = height;
  // RowOnPage and LineOnPage take the page height to turn the engine's bottom-first rows into
  // top-down page coordinates.
  for (const BoxRowInfo& row : report.rows) page.rows.push_back(RowOnPage(row, height));
  if (withLines) {
    for (const LineInfo& line : report.lines) page.lines.push_back(LineOnPage(line, height));
  }
  // lineCount is the engine's full count of lines, even when withLines is false and `lines` stays
  // empty.
  page.lineCount = report.lines.size();
  page.erasedPixels = report.erasedPixels;
  page.removalSeconds = removalSeconds;
  page.mode = report.mode;
  return page;
}

const char* StatusText(FileStatus status) {
  switch (status) {
    case FileStatus::kOk:
      return "ok";
    case FileStatus::kError:
      return "error";
    case FileStatus::kSkipped:
      return "skipped";
  }
  // This return is reached only for a value outside the three enumerators.
  return "error";
}

const char* ModeName(RemovalMode mode) {
  // Any mode other than kEnhanced is reported as "classic".
  return mode == RemovalMode::kEnhanced ? "enhanced" : "classic";
}

nlohmann::json LineToJson(const LineInfo& line) {
  nlohmann::json members = nlohmann::json::array();
  // Recurses into the member pieces, each written in full with its own members, so the depth
  // follows the report's nesting.
  for (const LineInfo& member : line.members) members.push_back(LineToJson(member));
  // nlohmann's default object keeps keys sorted, so the order of this initializer does not change
  // the dumped text.
  return {{"leftX", line.leftX},         {"leftY", line.leftY},
          {"rightX", line.rightX},       {"rightY", line.rightY},
          {"span", line.span},           {"coveredLength", line.coveredLength},
          {"thickness", line.thickness}, {"density", line.density},
          {"kind", line.kind},           {"members", members}};
}

nlohmann::json LineGeometryToJson(const LineInfo& line) {
  return {{"leftX", line.leftX},
          {"leftY", line.leftY},
          {"rightX", line.rightX},
          {"rightY", line.rightY}};
}

nlohmann::json RowToJson(const PageRow& row, bool withLines) {
  nlohmann::json entry = {{"leftX", row.leftX},   {"leftY", row.leftY},   {"rightX", row.rightX},
                          {"rightY", row.rightY}, {"height", row.height}, {"angle", row.angle}};
  // With lines, a row carries both tick lists and its lines in full; without, only the end points
  // of its lines. Keep these key sets in step with WriteRow in report_text.cpp, which writes the
  // same objects by hand.
  if (withLines) {
    entry["ticksDown"] = TicksToJson(row.ticksDown);
    entry["ticksUp"] = TicksToJson(row.ticksUp);
    entry["topLine"] = LineToJson(row.topLine);
    entry["bottomLine"] = LineToJson(row.bottomLine);
  } else {
    entry["topLine"] = LineGeometryToJson(row.topLine);
    entry["bottomLine"] = LineGeometryToJson(row.bottomLine);
  }
  entry["cells"] = CellsToJson(row.cells);
  return entry;
}

nlohmann::json ReportToJson(const std::vector<FileRecord>& files, bool withLines,
                            const std::string& interruption) {
  nlohmann::json list = nlohmann::json::array();
  for (const FileRecord& file : files) {
    nlohmann::json pages = nlohmann::json::array();
    for (std::size_t i = 0; i < file.pages.size(); ++i) {
      const PageRecord& page = file.pages[i];
      nlohmann::json rows = nlohmann::json::array();
      for (const PageRow& row : page.rows) rows.push_back(RowToJson(row, withLines));
      // A page whose number is 0 takes its 1-based place in the list, so an unnumbered third
      // record is reported as page 3.
      nlohmann::json entry = {{"page", page.number != 0 ? page.number : i + 1},
                              {"width", page.width},
                              {"height", page.height},
                              {"rows", rows},
                              {"lineCount", page.lineCount},
                              {"mode", ModeName(page.mode)},
                              {"erasedPixels", page.erasedPixels},
                              {"removalSeconds", page.removalSeconds}};
      if (withLines) {
        nlohmann::json lines = nlohmann::json::array();
        for (const LineInfo& line : page.lines) lines.push_back(LineToJson(line));
        entry["lines"] = lines;
      }
      // pdfPage appears only for PDF pages; for other files the key is left out rather than set to
      // null.
      if (!page.source.empty()) entry["pdfPage"] = page.source;
      pages.push_back(entry);
    }
    nlohmann::json entry = {{"input", file.input},
                            {"status", StatusText(file.status)},
                            {"pages", pages},
                            {"seconds", file.seconds}};
    // Empty output and error strings become JSON null rather than "".
    entry["output"] = file.output.empty() ? nlohmann::json(nullptr) : nlohmann::json(file.output);
    entry["error"] = file.error.empty() ? nlohmann::json(nullptr) : nlohmann::json(file.error);
    list.push_back(entry);
  }
  // interrupted is null when the batch ran to its end, otherwise the name of the signal that
  // stopped it.
  return {{"tool", "ostrel"},
          {"version", OSTREL_VERSION},
          {"schemaVersion", kReportSchemaVersion},
          {"coordinates", kReportCoordinates},
          {"files", list},
          {"interrupted",
           interruption.empty() ? nlohmann::json(nullptr) : nlohmann::json(interruption)}};
}

}  // namespace ostrel::cli
