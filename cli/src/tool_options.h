// What the command line asks for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "imagekit/imagekit.h"

namespace ostrel::cli {

enum class Command { kRemove, kDetect };

struct ToolOptions {
  Command command = Command::kRemove;
  std::vector<std::string> inputs;  // "-" is standard input
  std::string output;               // -o: one output file ("-" for standard output)
  std::string outputDir;            // -d: folder for the outputs
  bool inPlace = false;
  std::optional<imagekit::OutputFormat> format;  // --format
  imagekit::Binarization binarize = imagekit::Binarization::kNearest;
  int jobs = 1;
  bool quiet = false;
  std::string overlayDir;  // --overlay
  std::string reportPath;  // --report
};

}  // namespace ostrel::cli
