/* SPDX-License-Identifier: Apache-2.0 */
// Conversion of image-layer images into QImages for drawing.
#pragma once

#include <QImage>

#include "imagekit/imagekit.h"

namespace demo {

// A deep copy of `image` in the matching QImage format (1 bit: Format_Mono
// with the image's two colours; 8 bits: Format_Indexed8 with its palette;
// 24 bits: Format_BGR888). A null QImage for an invalid image. The image's
// resolution is carried over when it has one.
QImage ToQImage(const imagekit::Image& image);

// A 1-bit image as Format_Mono with index 0 black and index 1 white, the
// form the toolkit's printing takes as a 1-bit page. Null for an image
// that is not 1 bit.
QImage ToMonoForPrint(const imagekit::Image& image);

}  // namespace demo
