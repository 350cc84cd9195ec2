// SPDX-License-Identifier: Apache-2.0
// Reduction to 1 bit by a threshold on the grey values (Leptonica's Otsu and
// Sauvola binarisers), beside the nearer-colour rule of ReduceTo1Bit.
#include <leptonica/allheaders.h>

#include <algorithm>

#include "imagekit/imagekit.h"
#include "limits/library_messages.h"
#include "raster/pix_bridge.h"

namespace imagekit {
namespace {

using detail::PixPtr;

// Otsu with tiles larger than any page gives one threshold for the page.
constexpr l_int32 kOtsuTileSize = 1 << 14;
constexpr l_float32 kOtsuScoreFraction = 0.1f;
// Sauvola: half-width of the local window in pixels and the weight of the
// local deviation; a window of about 1/10 inch at 300 dpi.
constexpr l_int32 kSauvolaHalfWidth = 15;
constexpr l_float32 kSauvolaFactor = 0.34f;

// Leptonica's 1-bit result (1 = black, no colormap) as index 0 black.
Image AsIndexZeroBlack(Image image) {
  image.palette = {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
  for (std::uint8_t& byte : image.pixels) byte = static_cast<std::uint8_t>(~byte);
  return image;
}

}  // namespace

LoadResult Binarize(const Image& image, Binarization method) {
  LoadResult result;
  if (image.bitsPerPixel == 1 || method == Binarization::kNearest) {
    result.image = ReduceTo1Bit(image);
    if (!result.image.valid()) result.error = "no image to reduce";
    return result;
  }
  detail::MessageCapture capture;
  PixPtr pix = detail::PixFromImage(image);
  PixPtr grey = pix ? PixPtr(pixConvertTo8(pix.get(), 0)) : nullptr;
  if (!grey) {
    result.error = detail::WithDetails("cannot make a grey copy", capture);
    return result;
  }
  PIX* binary = nullptr;
  l_ok status = 1;
  if (method == Binarization::kOtsu) {
    status = pixOtsuAdaptiveThreshold(grey.get(), kOtsuTileSize, kOtsuTileSize, 0, 0,
                                      kOtsuScoreFraction, nullptr, &binary);
  } else {
    const l_int32 w = pixGetWidth(grey.get()), h = pixGetHeight(grey.get());
    // The window must fit in the image; small images get a smaller one.
    const l_int32 halfWidth = std::max(2, std::min(kSauvolaHalfWidth, (std::min(w, h) - 3) / 2));
    status = pixSauvolaBinarize(grey.get(), halfWidth, kSauvolaFactor, 1, nullptr, nullptr, nullptr,
                                &binary);
  }
  PixPtr owned(binary);
  if (status != 0 || !owned) {
    result.error = detail::WithDetails("the threshold could not be computed", capture);
    return result;
  }
  std::string error;
  Image mono = detail::ImageFromPix(owned.get(), error);
  if (!mono.valid()) {
    result.error = error;
    return result;
  }
  mono.dpiX = image.dpiX;
  mono.dpiY = image.dpiY;
  mono.info = image.info;
  result.image = AsIndexZeroBlack(std::move(mono));
  return result;
}

}  // namespace imagekit
