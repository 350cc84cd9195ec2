// SPDX-License-Identifier: Apache-2.0
// ostrel: removes the frames of character boxes from image files in batch.
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "batch.h"
#include "command_line.h"
#include "file_output.h"
#include "interruption.h"
#include "progress.h"
#include "report_stream.h"

namespace {

using namespace ostrel::cli;

// Creates the folder when missing and checks that files can be made in it,
// so that an unwritable folder gives one error instead of one per file.
bool PrepareFolder(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::create_directories(folder, error) && error) {
    std::cerr << "ostrel: " << folder << ": cannot create the folder: " << error.message() << "\n";
    return false;
  }
  PendingFile probe;  // removed again when dropped
  if (const std::string reason = probe.Open((std::filesystem::path(folder) / "probe").string());
      !reason.empty()) {
    std::cerr << "ostrel: " << folder << ": " << reason << "\n";
    return false;
  }
  RemoveStaleTemporaries(folder);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Every page allocates and frees several buffers of a megabyte or more. By
  // default each would be a fresh mapping that the kernel zero-fills page by
  // page; keeping them in the heap lets the next page reuse them.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  ToolOptions options;
  if (auto exitCode = ParseCommandLine(argc, argv, options)) return *exitCode;
  for (const std::string& folder : {options.outputDir, options.overlayDir, options.cellsDir}) {
    if (!options.dryRun && !folder.empty() && !PrepareFolder(folder)) return kExitSomeFailed;
  }

  InstallInterruptHandlers();
  const std::string reportPath = options.command == Command::kDetect && options.reportPath.empty()
                                     ? std::string("-")
                                     : options.reportPath;
  // A killed run leaves the report's temporary file in the report's folder.
  if (!options.dryRun && !reportPath.empty() && reportPath != "-") {
    RemoveStaleTemporaries(FolderOf(reportPath));
  }
  // A dry run reads and writes nothing, the report included.
  ReportStream report = options.dryRun
                            ? ReportStream()
                            : ReportStream(reportPath, options.reportLines, options.reportFormat);
  if (const std::string error = report.Open(); !error.empty()) {
    std::cerr << "ostrel: " << reportPath << ": " << error << "\n";
    return kExitSomeFailed;
  }
  Progress progress(!options.quiet && ::isatty(2), options.inputs.size());
  const BatchSummary summary = RunBatch(options, progress, report);
  progress.Finish();

  // The summary, unless -q: on a terminal, with -v, or when a file failed or
  // was left out (silence otherwise, for scripts).
  if (!options.quiet && !options.dryRun &&
      (::isatty(2) || options.verbose || summary.failed > 0 || summary.skipped > 0)) {
    std::cerr << "ostrel: " << summary.done << " done, " << summary.failed << " failed, "
              << summary.skipped << " skipped\n";
  }
  const std::string interruption = InterruptName();
  if (const std::string error = report.Close(interruption); !error.empty()) {
    std::cerr << "ostrel: " << reportPath << ": " << error << "\n";
    return summary.interruptSignal ? 128 + summary.interruptSignal : kExitSomeFailed;
  }
  if (summary.interruptSignal) {
    std::cerr << "ostrel: interrupted (" << interruption << "); the files not yet done were left\n";
    return 128 + summary.interruptSignal;
  }
  return summary.failed > 0 ? kExitSomeFailed : kExitOk;
}
