/* SPDX-License-Identifier: Apache-2.0 */
// MonoBitmap: the library-side 1-bit image read from the caller's DIB, and its
// conversions to and from the WorkImage the engine edits.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/allocation_guard.h"
#include "engine/bit_plane.h"

namespace ostrel::engine {

struct MonoBitmap {
  MonoBitmap() = default;
  MonoBitmap(const MonoBitmap&) = default;
  MonoBitmap(MonoBitmap&&) noexcept = default;
  MonoBitmap& operator=(const MonoBitmap&) = default;
  MonoBitmap& operator=(MonoBitmap&&) noexcept = default;
  // Hands the pixel buffer to this thread's cache of recent buffers.
  ~MonoBitmap();

  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t stride = 0;           // 4 * ((width + 31) / 32)
  std::int32_t polarity = 0;         // 1 when the stored bits hold ink as 0
  std::vector<std::uint8_t> pixels;  // height * stride bytes, DIB memory order
};

// Bytes per row of a 1-bit image of `width` pixels: rows padded to 4 bytes.
inline std::int64_t MonoStride(std::int64_t width) {
  return 4 * ((width + 31) / 32);
}

// A MonoBitmap with those fields and zero-filled pixels, or null when the
// record or its buffer cannot be had.
std::unique_ptr<MonoBitmap> CreateMonoBitmap(std::int32_t height, std::int32_t width,
                                             std::int32_t stride, std::int32_t polarity,
                                             AllocationGuard& guard);

// The same MonoBitmap with its pixels copied from the height * stride bytes at
// `rows` instead of zero-filled: a buffer that is overwritten at once is not
// cleared first. Asks for the same allocations as CreateMonoBitmap.
std::unique_ptr<MonoBitmap> CreateMonoBitmapFromRows(std::int32_t height, std::int32_t width,
                                                     std::int32_t stride, std::int32_t polarity,
                                                     const std::uint8_t* rows,
                                                     AllocationGuard& guard);

// Releases the pixel buffer and zeroes every field; null does nothing.
void DestroyMonoBitmap(MonoBitmap* bitmap);

// Fills `workImage` with the bitmap's pixels, ink as 1 (complemented when the
// polarity is 1, padding bits included). False, with both untouched, when the
// buffer cannot be had.
bool MakeWorkImage(const MonoBitmap& bitmap, BitPlane& workImage, AllocationGuard& guard);

// Copies the WorkImage's bytes back into the bitmap unchanged and releases the
// WorkImage's buffer. The bitmap then holds ink as 1 whatever its polarity says.
void StoreWorkImage(BitPlane& workImage, MonoBitmap& bitmap);

}  // namespace ostrel::engine
