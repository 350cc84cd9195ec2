/* SPDX-License-Identifier: Apache-2.0 */
// PNG encoding straight through libpng, with the reader's size limits and
// with libpng's messages returned instead of printed.
#pragma once

#include "imagekit/imagekit.h"

namespace imagekit::detail {

// A 1-bit image becomes 1-bit grey (or a two-colour palette), a 2-bit one a
// palette, an 8-bit one grey or a palette, a 24-bit one RGB; the resolution is written as the
// physical pixel size (kDefaultDpi when the image has none).
// `fast`: see EncodeFastPng.
EncodeResult EncodePng(const Image& image, bool fast = false);

}  // namespace imagekit::detail
