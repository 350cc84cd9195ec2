// The JSON report: per file and page, the rows of boxes found, the lines, the
// pixels erased and the time taken.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ostrel/ostrel.hpp"

namespace ostrel::cli {

struct PageRecord {
  std::int32_t width = 0, height = 0;
  RemovalReport report;
  double removalSeconds = 0;
};

struct FileRecord {
  std::string input;
  std::string output;  // empty when nothing was written
  std::string error;   // empty on success
  std::vector<PageRecord> pages;
  double seconds = 0;  // reading, removal and writing of the whole file
  // The file's entry of the report, when it was written out as soon as the
  // file was done (the pages are then dropped); empty otherwise.
  std::string entryText;
};

nlohmann::json LineToJson(const LineInfo& line);
nlohmann::json RowToJson(const BoxRowInfo& row);
nlohmann::json ReportToJson(const std::vector<FileRecord>& files);

}  // namespace ostrel::cli
