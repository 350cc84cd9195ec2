// SPDX-License-Identifier: Apache-2.0
#include "engine/bit_plane.h"

#include <limits>

#include "engine/buffer_cache.h"

namespace ostrel::engine {

// Allocates and releases plane buffers, which on release go through ReleaseBytes to this thread's
// cache; geometry fields are written only after the zero-filled buffer is in place.
bool AllocatePlane(BitPlane& plane, std::int32_t width, std::int32_t height, std::int32_t stride,
                   AllocationGuard& guard) {
  if (width < 0 || height < 0 || stride < 0) return false;
  const std::int64_t bytes = static_cast<std::int64_t>(height) * stride;
  // The product must fit the int32 byteCount field: 70000 rows of 40000 bytes make 2.8e9 bytes and
  // are refused before the guard is asked.
  if (bytes > std::numeric_limits<std::int32_t>::max()) return false;
  if (!TryAllocateZeroed(plane.pixels, static_cast<std::size_t>(bytes), guard)) return false;
  plane.byteCount = static_cast<std::int32_t>(bytes);
  plane.width = width;
  plane.height = height;
  plane.stride = stride;
  return true;
}

BitPlane::~BitPlane() {
  ReleaseBytes(pixels);
}

void ReleasePlane(BitPlane& plane) {
  ReleaseBytes(plane.pixels);
  // Zeroing the geometry makes IsInside false for every position of the released plane.
  plane.byteCount = plane.width = plane.height = plane.stride = 0;
}

}  // namespace ostrel::engine
