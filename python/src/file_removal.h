/* SPDX-License-Identifier: Apache-2.0 */
// Removal from an image file to an image file through the image layer, the
// way the command-line tool does it: load, reduce to 1 bit when needed, copy
// into a packed DIB (rows bottom-up), remove, save.
#pragma once

#include <string>
#include <vector>

#include "imagekit/imagekit.h"
#include "page_image.h"

namespace ostrel::python {

struct FileRemoval {
  std::string error;                    // empty on success, else the reason
  bool outputFailed = false;            // the error is the output's (else the input's)
  std::vector<PageRow> rows;            // the rows of boxes erased, in page coordinates
  std::vector<std::int32_t> pageOfRow;  // the 1-based page of each row
};

// Output formats by lower-cased extension of `output`: tif/tiff (CCITT G4),
// png, pbm/pnm, bmp. Any other extension is refused before `input` is read.
bool IsWritableExtension(const std::string& output);

// Removes the boxes from every page of `input` and writes them to `written`
// in the format that the name `output` asks for. Several pages need a TIFF
// output, as in the command-line tool.
// `acceptPartial`: keep a page of a cut or damaged file (its missing rows
// white) instead of failing. `binarize`: how a colour or grey page becomes
// 1 bit.
FileRemoval RemoveBoxesFromFile(const std::string& input, const std::string& output,
                                const std::string& written, bool acceptPartial = false,
                                RemovalMode mode = RemovalMode::kEnhanced,
                                imagekit::Binarization binarize = imagekit::Binarization::kOtsu);

}  // namespace ostrel::python
