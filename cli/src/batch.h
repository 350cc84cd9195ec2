// Runs the removal (or detection) over all inputs with a pool of worker
// threads. Files and the pages of multi-page files are processed in
// parallel; every page is processed on its own, so the results do not
// depend on the number of workers.
#pragma once

#include <vector>

#include "progress.h"
#include "report_json.h"
#include "tool_options.h"

namespace ostrel::cli {

// Processes every input; the records come back in the order of the inputs.
// Errors are printed (name of the file and the reason) as they happen.
std::vector<FileRecord> RunBatch(const ToolOptions& options, Progress& progress);

}  // namespace ostrel::cli
