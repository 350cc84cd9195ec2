/* SPDX-License-Identifier: Apache-2.0 */
// The Remove Boxes command's run: the page goes through the library, either
// through its five exported functions (the classic rules) or through its
// C++ interface in the enhanced mode, and comes back with what the run found.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "imagekit/imagekit.h"
#include "ostrel/ostrel.hpp"

namespace demo {

// A stretch of erased pixels on one image row: x from `left` to `right`,
// both included.
struct ErasedRun {
  std::int32_t y = 0;
  std::int32_t left = 0;
  std::int32_t right = 0;
};

// What one run found and did, for the status bar and the overlay. The rows
// are in page coordinates: y runs down from the page's top row, the top
// line is the upper line on the page.
struct RemovalFindings {
  bool enhanced = false;
  std::vector<ostrel::BoxRowInfo> rows;
  std::vector<ErasedRun> erased;  // row by row, left to right
  std::int64_t erasedPixels = 0;
  std::int64_t milliseconds = 0;
};

struct RemovalResult {
  imagekit::Image image;  // the cleaned page, with the source's resolution
  RemovalFindings findings;
};

// Runs Remove Boxes on a 1-bit `page`. The classic rules go through the five
// exported functions exactly as the command is written (packed DIB in, DIB
// out); the rows they found are read from a second, report-only run of the
// same rules through the C++ interface on the same rows. The enhanced mode
// reads the page as the five functions do (from its packed DIB). Nothing
// when the run fails.
std::optional<RemovalResult> RunRemoveBoxes(const imagekit::Image& page, bool enhanced);

// Hands a packed DIB copy of `image` to the library and returns the image it
// gives back; nothing when the run or the reading of its result fails. The
// library's blocks and session are released in this order: the result
// block, the session, then the input block.
std::optional<imagekit::Image> RemoveBoxesWithLibrary(const imagekit::Image& image);

// The pixels that are ink in `before` and not in `after` (same size, 1 bit),
// as runs, and their count.
std::vector<ErasedRun> ErasedRuns(const imagekit::Image& before, const imagekit::Image& after,
                                  std::int64_t& count);

// "N rows, M pixels erased, T ms", or "No box rows found".
QString RemovalSummary(const RemovalFindings& findings);

}  // namespace demo
