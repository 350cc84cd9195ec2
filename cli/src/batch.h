/* SPDX-License-Identifier: Apache-2.0 */
// Runs the removal (or detection) over all inputs with a pool of worker
// threads. Files and the pages of multi-page files are processed in
// parallel; every page is processed on its own, so the results do not
// depend on the number of workers. Only a few files are in flight at once
// and each file's record is handed on (to the report) and dropped as soon as
// the files before it are done, so a batch of any length runs in bounded
// memory.
#pragma once

#include <cstddef>

#include "progress.h"
#include "report_stream.h"
#include "tool_options.h"

namespace ostrel::cli {

struct BatchSummary {
  std::size_t done = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
  int interruptSignal = 0;  // the signal that stopped the batch, or 0
};

// Processes every input; the records go to `report` in the order of the
// inputs. Errors are printed (name of the file and the reason) as they happen.
BatchSummary RunBatch(const ToolOptions& options, Progress& progress, ReportStream& report);

}  // namespace ostrel::cli
