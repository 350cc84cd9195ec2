/* SPDX-License-Identifier: Apache-2.0 */
// Generated form pages and file helpers for the tool's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagekit/imagekit.h"

namespace ostrel::cli::testing {

// A 1-bit form page (palette white, black) with `rows` rows of boxes, a
// stroke across each row, and a free rule; `variant` moves things about.
imagekit::Image FormPage(int variant, int rows = 2);

// Where FormPage draws a row: the frame's box (inclusive pixel bounds) and
// the stroke's, which crosses the top line of the second box.
struct PixelBox {
  int left, top, right, bottom;
};
struct FormRow {
  PixelBox frame, stroke;
};
std::vector<FormRow> FormRows(int variant, int rows = 2);

// The tool's cleaned page of `page` (nearest-colour reduction, no overlay).
imagekit::Image Cleaned(const imagekit::Image& page);

// Pixels whose colours differ; -1 when the sizes differ.
int DifferentPixels(const imagekit::Image& a, const imagekit::Image& b);

// Ink pixels (colours nearer black) of an image.
std::int64_t InkPixels(const imagekit::Image& image);

// A fresh empty folder for one test.
std::string FreshFolder(const std::string& name);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Runs the built tool with `arguments` (shell words) in `folder`; stdout and
// stderr go to files there (out.txt, err.txt). Returns the exit status.
int RunTool(const std::string& folder, const std::string& arguments);
// Runs a shell command in `folder` the same way.
int RunShell(const std::string& folder, const std::string& command);
std::string ReadText(const std::string& path);

}  // namespace ostrel::cli::testing
