/* SPDX-License-Identifier: Apache-2.0 */
// What the command line asks for.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "imagekit/imagekit.h"
#include "ostrel/ostrel.hpp"
#include "report_json.h"

namespace ostrel::cli {

enum class Command { kRemove, kDetect, kCells };

// The removal rules the tool follows unless --mode says otherwise.
inline constexpr RemovalMode kDefaultToolMode = RemovalMode::kEnhanced;

struct ToolOptions {
  Command command = Command::kRemove;
  std::vector<std::string> inputs;  // "-" is standard input
  std::string output;               // -o: one output file ("-" for standard output)
  std::string outputDir;            // -d: folder for the outputs
  bool inPlace = false;
  std::optional<imagekit::OutputFormat> format;  // --format
  imagekit::Binarization binarize = imagekit::Binarization::kOtsu;
  RemovalMode mode = kDefaultToolMode;  // --mode
  int jobs = 1;
  bool quiet = false;
  bool verbose = false;                             // -v: name each file as it is done
  imagekit::LoadOptions load;                       // --accept-partial
  std::string overlayDir;                           // --overlay
  std::string reportPath;                           // --report
  std::string cellsDir;                             // --cells: an image of each box and their index
  std::int32_t cellSize = 0;                        // --cell-size: square images of the boxes too
  bool reportLines = false;                         // --report-lines: every line of each page
  ReportFormat reportFormat = ReportFormat::kJson;  // --report-format
  std::string suffix = ".clean";                    // --suffix: NAME<suffix>.EXT beside the input
  bool skipExisting = false;                        // --skip-existing
  bool dryRun = false;                              // --dry-run
  bool force = false;                               // --force: image data to a terminal too
  std::set<std::size_t> pages;                      // --pages: 1-based; empty = every page
};

}  // namespace ostrel::cli
