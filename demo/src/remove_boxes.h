// The Remove Boxes command's trip through the shared library.
#pragma once

#include <optional>

#include "imagekit/imagekit.h"

namespace demo {

// Hands a packed DIB copy of `image` to the library and returns the image it
// gives back; nothing when the run or the reading of its result fails. The
// library's blocks and session are released in this order: the result
// block, the session, then the input block.
std::optional<imagekit::Image> RemoveBoxesWithLibrary(const imagekit::Image& image);

}  // namespace demo
