/* SPDX-License-Identifier: Apache-2.0 */
// CCITT Group 4 (T.6) coding of 1-bit rows, the compression of G4 TIFF
// strips. The encoder makes the same choice of codes at every changing
// element as libtiff's, so a strip comes out bit for bit as libtiff writes
// it; the decoder accepts only well-formed strips and refuses anything else,
// so that the caller can hand such a strip to libtiff and get its repairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagekit::detail {

// Rows of a 1-bit image as the codec reads or writes them: `height` rows of
// `stride` bytes, pixel x of a row in bit 0x80 >> (x % 8) of byte x / 8.
struct G4Rows {
  std::uint8_t* data = nullptr;
  std::size_t stride = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Encodes the rows as one G4 strip that ends with the end-of-facsimile-block
// code, padded with 0 bits to a whole byte. A pixel is black when its bit
// differs from `whiteBit`. Bits beyond `width` are not read.
std::vector<std::uint8_t> EncodeG4Strip(const std::uint8_t* rows, std::size_t stride,
                                        std::int32_t width, std::int32_t height,
                                        std::uint8_t whiteBit);

// The same strip found pixel by pixel along both rows at every step, the
// way libtiff's encoder goes: the reference for EncodeG4Strip.
std::vector<std::uint8_t> EncodeG4StripPlain(const std::uint8_t* rows, std::size_t stride,
                                             std::int32_t width, std::int32_t height,
                                             std::uint8_t whiteBit);

// Decodes one G4 strip into `rows` (black = 1). Every row must be coded in
// full with codes that end exactly at the row's width; an unknown code, an
// end-of-line or extension code before the last row, a run past the row end,
// a vertical code left of the coding position or data that ends early makes
// it return false (the rows are then partly written). Only the black pixels
// are written: the rows must be white (0) on entry, bits beyond `width`
// included, and they stay so. `wholeRows`, when given, receives the number of
// rows decoded whole: all of them on success, those before the first row that
// failed otherwise.
bool DecodeG4Strip(const std::uint8_t* data, std::size_t size, const G4Rows& rows,
                   std::int32_t* wholeRows = nullptr);

}  // namespace imagekit::detail
