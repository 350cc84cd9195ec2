// Removal from an image file to an image file through the image layer, the
// way the command-line tool does it: load, reduce to 1 bit when needed, copy
// into a packed DIB (rows bottom-up), remove, save.
#pragma once

#include <string>
#include <vector>

#include "page_image.h"

namespace ostrel::python {

struct FileRemoval {
  std::string error;          // empty on success, else names the file and the reason
  std::vector<PageRow> rows;  // the rows of boxes erased, in page coordinates
};

// Output formats by lower-cased extension of `output`: tif/tiff (CCITT G4),
// png, pbm/pnm, bmp. Any other extension is refused before `input` is read.
bool IsWritableExtension(const std::string& output);

FileRemoval RemoveBoxesFromFile(const std::string& input, const std::string& output);

}  // namespace ostrel::python
