/* SPDX-License-Identifier: Apache-2.0 */
// The removal of the boxes from one page.
#pragma once

#include <string>

#include "imagekit/imagekit.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::cli {

struct PageOutcome {
  imagekit::Image cleaned;  // 1 bit, palette white, black (index 1 = ink)
  imagekit::Image overlay;  // when asked for: 2-bit palette, white, black kept, red erased
  RemovalReport report;     // coordinates in the engine's row order (bottom row first)
  double removalSeconds = 0;
  std::string error;  // empty on success
};

// Reduces the page to 1 bit (1-bit pages keep their pixels; a palette other
// than black and white becomes the nearer of the two per entry) and runs the
// removal on the rows and polarity of the packed DIB that the demo program
// would make of it (MonoImageFromPage).
PageOutcome RemoveBoxesFromPage(const imagekit::Image& page, imagekit::Binarization binarize,
                                bool makeOverlay, RemovalMode mode = RemovalMode::kClassic);

// The engine's view of a packed 1-bit DIB block: the rows in memory order
// with ink as set bits, ink taken as 0 when palette entry 0 is black (the
// library's own reading rule). Empty on a block that is not such a DIB.
MonoImage MonoImageFromDib(GMEM_HANDLE dib);

// The same rows straight from a 1-bit page, without the DIB in between:
// rows bottom-up, each the page row's bytes (zeros past them), inverted when
// palette entry 0 is nearer to black. Empty on an invalid page.
MonoImage MonoImageFromPage(const imagekit::Image& mono);

// A 1-bit image (palette white, black) of the engine's result rows, turned
// back to top-down order, padding bits cleared.
imagekit::Image ImageFromEngineRows(const MonoImage& rows);

// Kept ink black, erased ink red, on white; both images top-down, same size.
imagekit::Image MakeOverlay(const imagekit::Image& before, const imagekit::Image& after);

}  // namespace ostrel::cli
