/* SPDX-License-Identifier: Apache-2.0 */
// Enhanced metafiles: converted to SVG by libemf2svg, then rasterised by
// GraphicsMagick's SVG coder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

Image DecodeEmf(const std::uint8_t* data, std::size_t size, std::string& error);

}  // namespace imagekit::detail
