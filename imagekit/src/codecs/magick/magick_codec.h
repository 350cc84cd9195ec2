/* SPDX-License-Identifier: Apache-2.0 */
// Decoding through GraphicsMagick, for the formats Leptonica does not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

// Decodes the first frame of `data` with the GraphicsMagick coder `coder`
// (for example "ICO", "SUN", "SVG"); never lets the coder guess. A two-colour
// black-and-white frame becomes a 1-bit image, a grey frame 8-bit grey, any
// other 24-bit colour with transparent parts put on white. Sets `error` and
// returns an invalid image on failure.
Image DecodeWithMagick(const std::uint8_t* data, std::size_t size, const char* coder,
                       std::string& error);

}  // namespace imagekit::detail
