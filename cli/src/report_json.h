/* SPDX-License-Identifier: Apache-2.0 */
// The JSON report: per file and page, the rows of boxes found, the lines, the
// pixels erased and the time taken, in page coordinates (origin at the
// top-left pixel, y down). A row gives its place and names its two lines by
// their end points; the detail (the lines in full with their
// member pieces, the runs of wall ticks seen from each line, every line of
// the page) only when the lines were asked for, as it is a hundred times
// larger.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ostrel/ostrel.hpp"
#include "page_coordinates.h"

namespace ostrel::cli {

// Version of the report's layout; raised whenever a field changes meaning.
inline constexpr int kReportSchemaVersion = 4;

// How the report is laid out: one JSON document, or JSON Lines (a head
// line, one line per file, a tail line).
enum class ReportFormat { kJson, kJsonLines };

inline constexpr const char* kReportCoordinates =
    "pixels; origin at the top-left pixel of the page, x to the right, y down";

struct PageRecord {
  std::size_t number = 0;  // 1-based page number in the file; 0: its place in the list
  std::int32_t width = 0, height = 0;
  std::vector<PageRow> rows;
  std::vector<LineInfo> lines;  // only when the lines were asked for
  std::size_t lineCount = 0;
  std::int64_t erasedPixels = 0;
  double removalSeconds = 0;
  // For a page of a PDF: "scan image", or "rendered at N dpi" (such a page
  // is written back as an image-only page). Empty for other files.
  std::string source;
  RemovalMode mode = RemovalMode::kClassic;  // the rules the page was cleaned with
};

// The record of a page from the engine's report, turned to page coordinates;
// the lines are kept only when `withLines`.
PageRecord MakePageRecord(std::int32_t width, std::int32_t height, const RemovalReport& report,
                          double removalSeconds, bool withLines);

enum class FileStatus { kOk, kError, kSkipped };

struct FileRecord {
  std::string input;
  std::string output;  // empty when nothing was written
  std::string error;   // empty on success; the reason when skipped
  FileStatus status = FileStatus::kOk;
  std::vector<PageRecord> pages;
  double seconds = 0;  // reading, removal and writing of the whole file
};

const char* StatusText(FileStatus status);
// "classic" or "enhanced".
const char* ModeName(RemovalMode mode);

// A line in full, with its member pieces.
nlohmann::json LineToJson(const LineInfo& line);
// A line by its end points.
nlohmann::json LineGeometryToJson(const LineInfo& line);
// A row; with `withLines` its ticks and its lines in full, else its lines by
// their geometry.
nlohmann::json RowToJson(const PageRow& row, bool withLines);
// The report as a document tree; `interruption` names the signal that stopped
// the batch, empty when it ran to its end. Non-UTF-8 names are left to the
// caller (see report_text.h).
nlohmann::json ReportToJson(const std::vector<FileRecord>& files, bool withLines,
                            const std::string& interruption = {});

}  // namespace ostrel::cli
