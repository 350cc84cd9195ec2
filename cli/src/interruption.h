/* SPDX-License-Identifier: Apache-2.0 */
// SIGINT and SIGTERM stop a batch cleanly: the tool takes no new files,
// finishes the ones in flight (their temporary files are removed or renamed
// into place), writes the report of what was done and exits with 128 plus
// the signal's number. A second signal ends the process at once; the
// temporary files it leaves are removed by the next run.
#pragma once

#include <string>

namespace ostrel::cli {

void InstallInterruptHandlers();

// The signal that asked the batch to stop, or 0.
int InterruptSignal();

// "SIGINT" or "SIGTERM" for the report; empty when not interrupted.
std::string InterruptName();

}  // namespace ostrel::cli
