/* SPDX-License-Identifier: Apache-2.0 */
// PGX, the one-component image format of the JPEG 2000 conformance suite:
// a text header "PG ML|LM [+|-]DEPTH WIDTH HEIGHT" and one whitespace byte,
// then the samples, big-endian (ML) or little-endian (LM), in 1, 2 or 4 bytes
// each by depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

bool LooksLikePgx(const std::uint8_t* data, std::size_t size);

// Decodes to an 8-bit grey image (samples scaled to 0..255). Sets `error` and
// returns an invalid image on failure.
Image DecodePgx(const std::uint8_t* data, std::size_t size, std::string& error);

}  // namespace imagekit::detail
