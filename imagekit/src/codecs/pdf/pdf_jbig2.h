/* SPDX-License-Identifier: Apache-2.0 */
// JBIG2 image data embedded in PDF, decoded with jbig2dec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imagekit::detail {

// Whether this build decodes JBIG2.
bool HaveJbig2Decoder();

// Decodes the embedded JBIG2 stream `data` (with the optional global
// segments `globals`) into `width` x `height` rows of `(width + 7) / 8`
// bytes, 1 for black. False with `error` on damaged data or a page of
// another size.
bool DecodeJbig2(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& globals,
                 std::int32_t width, std::int32_t height, std::vector<std::uint8_t>& rows,
                 std::string& error);

}  // namespace imagekit::detail
