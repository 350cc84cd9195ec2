/* SPDX-License-Identifier: Apache-2.0 */
// A GIF reader that keeps what it could read of a damaged file's first
// frame: Leptonica reads a GIF file whole or not at all, so when it fails,
// this reader (giflib, row by row) says how far the frame got, and its rows
// can be kept when partial pages are accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

struct GifRows {
  Image image;                // 8-bit palette, the frame's size; rows from `rowsDone` on zero
  std::int32_t rowsDone = 0;  // rows read whole from the top (none for an interlaced frame
                              // cut short: its passes spread over the whole frame)
  std::string reason;         // why reading stopped early; empty when whole
  bool readable = false;      // false: no frame could be started, or no reader in this build
};

GifRows ReadGifRows(const std::uint8_t* data, std::size_t size);

}  // namespace imagekit::detail
