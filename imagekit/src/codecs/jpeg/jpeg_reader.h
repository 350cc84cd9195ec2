/* SPDX-License-Identifier: Apache-2.0 */
// JPEG decoding straight through libjpeg, with an error manager that returns
// every message instead of printing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

// Grey files become 8-bit grey, all others 24-bit colour. Sets `error` and
// returns an invalid image on failure. A page cut short or damaged fails,
// unless `acceptPartial`: the rows that could not be decoded are then white.
Image DecodeJpeg(const std::uint8_t* data, std::size_t size, bool acceptPartial,
                 std::string& error);

}  // namespace imagekit::detail
