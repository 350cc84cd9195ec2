/* SPDX-License-Identifier: Apache-2.0 */
// Small files that declare huge pages ("bombs"), built byte by byte: a few
// bytes of data behind a header that asks for gigabytes.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel::testing {

// A PNG whose header declares `width` x `height` at `depth` bits of colour
// type `colourType`, followed by 8 bytes of compressed data.
std::vector<std::uint8_t> PngBomb(std::uint32_t width, std::uint32_t height, int depth,
                                  int colourType);

// A valid PNG of `width` x `height` whose every sample (or palette index)
// is 0, its zero bytes coded in a real deflate stream; `palette` (RGB
// triples) becomes its PLTE chunk when not empty. A page that compresses as
// well as it can: a few hundred kilobytes for gigabytes of rows.
std::vector<std::uint8_t> PngOfZeros(std::uint32_t width, std::uint32_t height, int depth,
                                     int colourType, const std::vector<std::uint8_t>& palette);

// A GIF of one two-colour frame of `width` x `height` with 4 bytes of LZW data.
std::vector<std::uint8_t> GifBomb(std::uint16_t width, std::uint16_t height);

// A little-endian TIFF of one RGB page of `width` x `height` in one strip
// coded as `compression` (a TIFF compression code), of `dataBytes` zero
// bytes of data.
std::vector<std::uint8_t> TiffBomb(std::uint32_t width, std::uint32_t height,
                                   std::uint16_t compression, std::uint32_t dataBytes = 8);

}  // namespace ostrel::testing
