// ostrel: removes the frames of character boxes from image files in batch.
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "batch.h"
#include "command_line.h"
#include "file_output.h"
#include "progress.h"
#include "report_text.h"

int main(int argc, char** argv) {
  using namespace ostrel::cli;
  // Every page allocates and frees several buffers of a megabyte or more. By
  // default each would be a fresh mapping that the kernel zero-fills page by
  // page; keeping them in the heap lets the next page reuse them.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  ToolOptions options;
  if (auto exitCode = ParseCommandLine(argc, argv, options)) return *exitCode;

  for (const std::string& folder : {options.outputDir, options.overlayDir}) {
    std::error_code error;
    if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error) {
      std::cerr << "ostrel: " << folder << ": cannot create the folder: " << error.message()
                << "\n";
      return kExitSomeFailed;
    }
  }

  Progress progress(!options.quiet && ::isatty(2), options.inputs.size());
  const std::vector<FileRecord> records = RunBatch(options, progress);
  progress.Finish();

  bool anyFailed = false;
  for (const FileRecord& record : records) anyFailed = anyFailed || !record.error.empty();

  if (options.command == Command::kDetect || !options.reportPath.empty()) {
    std::string text = ReportText(records);
    text.push_back('\n');
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    const std::string path = options.command == Command::kDetect && options.reportPath.empty()
                                 ? std::string("-")
                                 : options.reportPath;
    if (const std::string error = WriteFileSafely(path, bytes); !error.empty()) {
      std::cerr << "ostrel: " << path << ": " << error << "\n";
      return kExitSomeFailed;
    }
  }
  return anyFailed ? kExitSomeFailed : kExitOk;
}
