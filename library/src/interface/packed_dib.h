/* SPDX-License-Identifier: Apache-2.0 */
// Reading a packed 1-bit DIB into a MonoBitmap and writing the result DIB.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/allocation_guard.h"
#include "engine/mono_bitmap.h"
#include "ostrel/gmem.h"

namespace ostrel::interface {

// Header size, palette size and where the pixel rows begin.
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kPixelOffset = 48;

struct DibReadResult {
  std::unique_ptr<engine::MonoBitmap> bitmap;  // null when the DIB was refused
  bool topDown = false;                        // the input's biHeight was negative
};

// Reads the block into a new MonoBitmap. Refuses (null bitmap) a block that
// cannot be locked, is shorter than its header or its 48 + H * S bytes, whose
// biSize is not 40, biBitCount not 1, biCompression not 0 or biClrUsed not 2,
// whose width or height is INT32_MIN, whose pixel count does not fit the
// engine, or for which memory cannot be had. The block is unlocked on return.
DibReadResult MonoBitmapFromDib(GMEM_HANDLE dib, engine::AllocationGuard& guard);

// Writes `bitmap` (ink as set bits) as a new packed DIB with the palette
// white, black; biHeight is -H when `topDown`. Null when no block can be had.
GMEM_HANDLE MonoBitmapToDib(const engine::MonoBitmap& bitmap, bool topDown,
                            engine::AllocationGuard& guard);

}  // namespace ostrel::interface
