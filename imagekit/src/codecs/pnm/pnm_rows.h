/* SPDX-License-Identifier: Apache-2.0 */
// A PNM reader that keeps what it could read: the rows of a bitmap (P1, P4)
// or of an 8-bit grey (P5) or colour (P6) map, up to where the data ends or
// turns bad. Leptonica reads whole files; this reader says how far a damaged
// one got, so that its rows can be kept when partial pages are accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

struct PnmRows {
  Image image;                // the declared size; rows from `rowsDone` on are zero
  std::int32_t rowsDone = 0;  // rows read whole
  std::string reason;         // why reading stopped early; empty when whole
  bool readable = false;      // false: a kind or header this reader does not take
};

// Reads the rows of `data`, as Leptonica would lay them out: bitmaps 1 bit
// with 1 for black, grey maps 8 bits, colour maps 24 bits.
PnmRows ReadPnmRows(const std::uint8_t* data, std::size_t size);

}  // namespace imagekit::detail
