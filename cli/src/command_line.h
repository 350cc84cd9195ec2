/* SPDX-License-Identifier: Apache-2.0 */
// Parsing of the command line with CLI11.
#pragma once

#include <optional>

#include "tool_options.h"

namespace ostrel::cli {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

// Fills `options` from the arguments. Returns an exit code when the tool
// should stop at once (after --help or --version: 0; on bad usage, with the
// message printed to stderr: 2), nothing when it should go on.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, ToolOptions& options);

}  // namespace ostrel::cli
