/* SPDX-License-Identifier: Apache-2.0 */
// PNG decoding straight through libpng, with error handlers that return
// every message instead of printing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

// 1-bit grey and two-colour palette files (of any depth) stay 1 bit, read
// row by row; other palette files
// become 8-bit palette images; grey 8-bit grey; colour 24 bits. Transparent
// parts are put on white. A page over the page budget is refused before any
// row is decoded. Sets `error` and returns an invalid image on failure.
// A page cut short or damaged fails, unless `acceptPartial`: the rows that
// could not be decoded are then white.
Image DecodePng(const std::uint8_t* data, std::size_t size, bool acceptPartial, std::string& error);

}  // namespace imagekit::detail
