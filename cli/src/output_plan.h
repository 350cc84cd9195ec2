/* SPDX-License-Identifier: Apache-2.0 */
// Where and in which format the cleaned image of an input is written.
#pragma once

#include <optional>
#include <string>

#include "imagekit/imagekit.h"
#include "tool_options.h"

namespace ostrel::cli {

struct OutputPlan {
  std::string path;  // "-" for standard output
  imagekit::OutputFormat format = imagekit::OutputFormat::kPng;
  std::string error;  // set when the input cannot be written as asked
};

// The format to write: --format, else the output name's extension, else the
// input's format when it can be written, else PNG.
imagekit::OutputFormat ChooseOutputFormat(const ToolOptions& options, const std::string& outputPath,
                                          imagekit::Format inputFormat);

// The output of `input` (read as `inputFormat`): -o as given; -d DIR/NAME.EXT;
// --in-place the input itself; by default NAME.clean.EXT beside the input;
// standard output for standard input. An output that would replace the input
// without --in-place is refused.
OutputPlan PlanOutput(const ToolOptions& options, const std::string& input,
                      imagekit::Format inputFormat);

// The format that an output name's extension asks for; nothing when the
// tool does not write that extension.
std::optional<imagekit::OutputFormat> FormatOfName(const std::string& path);

// The file extension written for a format ("tif", "png", "pbm", "bmp", "jpg",
// "pdf").
const char* ExtensionFor(imagekit::OutputFormat format);

}  // namespace ostrel::cli
