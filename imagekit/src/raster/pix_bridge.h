/* SPDX-License-Identifier: Apache-2.0 */
// Conversion between Leptonica's PIX and the image type.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// The image of a PIX of any depth: 1 bit stays 1 bit, 2, 4 and 8 bits become
// 8-bit palette or grey, 16 bits grey, 32 bits colour (alpha over white).
// Sets `error` and returns an invalid image on failure.
Image ImageFromPix(PIX* pix, std::string& error);

// A PIX of the image: 1 bit without colormap (1 = black) when the palette is
// black and white, else with a colormap; 8-bit grey without colormap; 24 bits
// as 32-bit RGB. Null on failure.
PixPtr PixFromImage(const Image& image);

}  // namespace imagekit::detail
