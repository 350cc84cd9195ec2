/* SPDX-License-Identifier: Apache-2.0 */
// A BMP reader that keeps what it could read: the rows of an uncompressed
// file of 1, 4, 8, 24 or 32 bits per pixel, up to where the data ends.
// Leptonica reads a BMP file whole or not at all; this reader says how far a
// cut one got, so that its rows can be kept when partial pages are accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

struct BmpRows {
  Image image;                // the declared size, rows in the order the file stores them
  std::int32_t rowsDone = 0;  // rows read whole
  bool fromBottom = false;    // the file stores the bottom row first
  std::string reason;         // why reading stopped early; empty when whole
  bool readable = false;      // false: a header, depth or compression this reader does not take
};

// Reads the rows of `data`, as Leptonica would lay them out: 1 bit with 1 for
// black, 4 and 8 bits as 8 bits with the file's palette, 24 and 32 bits as
// 24 bits. The rows stay in file order: see PutRowsInPageOrder.
BmpRows ReadBmpRows(const std::uint8_t* data, std::size_t size);

// Turns an image whose rows were stored bottom row first the right way up.
void PutRowsInPageOrder(Image& image);

}  // namespace imagekit::detail
