// SPDX-License-Identifier: Apache-2.0
#include "engine/mono_bitmap.h"

#include <algorithm>
#include <limits>
#include <new>

#include "engine/buffer_cache.h"

namespace ostrel::engine {

namespace {

// Makes the record and asks `fillPixels` to allocate its `bytes` pixels; null
// when either cannot be had.
template <typename FillPixels>
std::unique_ptr<MonoBitmap> MakeMonoBitmap(std::int32_t height, std::int32_t width,
                                           std::int32_t stride, std::int32_t polarity,
                                           AllocationGuard& guard, FillPixels fillPixels) {
  if (height < 0 || width < 0 || stride < 0) return nullptr;
  if (!guard.Allow()) return nullptr;
  std::unique_ptr<MonoBitmap> bitmap(new (std::nothrow) MonoBitmap);
  if (!bitmap) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(height) * static_cast<std::size_t>(stride);
  if (!fillPixels(bitmap->pixels, bytes)) return nullptr;
  bitmap->height = height;
  bitmap->width = width;
  bitmap->stride = stride;
  bitmap->polarity = polarity;
  return bitmap;
}

}  // namespace

std::unique_ptr<MonoBitmap> CreateMonoBitmap(std::int32_t height, std::int32_t width,
                                             std::int32_t stride, std::int32_t polarity,
                                             AllocationGuard& guard) {
  return MakeMonoBitmap(height, width, stride, polarity, guard,
                        [&guard](std::vector<std::uint8_t>& pixels, std::size_t bytes) {
                          return TryAllocateZeroed(pixels, bytes, guard);
                        });
}

std::unique_ptr<MonoBitmap> CreateMonoBitmapFromRows(std::int32_t height, std::int32_t width,
                                                     std::int32_t stride, std::int32_t polarity,
                                                     const std::uint8_t* rows,
                                                     AllocationGuard& guard) {
  return MakeMonoBitmap(height, width, stride, polarity, guard,
                        [&guard, rows](std::vector<std::uint8_t>& pixels, std::size_t bytes) {
                          return TryCopyElements(pixels, rows, bytes, guard);
                        });
}

MonoBitmap::~MonoBitmap() {
  ReleaseBytes(pixels);
}

void DestroyMonoBitmap(MonoBitmap* bitmap) {
  if (!bitmap) return;
  ReleaseBytes(bitmap->pixels);
  bitmap->height = bitmap->width = bitmap->stride = bitmap->polarity = 0;
}

bool MakeWorkImage(const MonoBitmap& bitmap, BitPlane& workImage, AllocationGuard& guard) {
  const std::int64_t bytes = static_cast<std::int64_t>(bitmap.height) * bitmap.stride;
  if (bitmap.pixels.size() != static_cast<std::size_t>(bytes)) {
    // Pixels of another size than the geometry says: a zero-filled plane of
    // the geometry takes the bytes both have.
    BitPlane plane;
    if (!AllocatePlane(plane, bitmap.width, bitmap.height, bitmap.stride, guard)) return false;
    const std::size_t shared = std::min(plane.pixels.size(), bitmap.pixels.size());
    const auto first = bitmap.pixels.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(shared);
    if (bitmap.polarity == 1) {
      std::transform(first, last, plane.pixels.begin(),
                     [](std::uint8_t b) { return static_cast<std::uint8_t>(~b); });
    } else {
      std::copy(first, last, plane.pixels.begin());
    }
    workImage = std::move(plane);
    return true;
  }
  if (bitmap.width < 0 || bitmap.height < 0 || bitmap.stride < 0) return false;
  if (bytes > std::numeric_limits<std::int32_t>::max()) return false;
  // Copied, not zero-filled first: every byte is overwritten at once.
  BitPlane plane;
  if (!TryCopy(plane.pixels, bitmap.pixels, guard)) return false;
  if (bitmap.polarity == 1) {
    for (std::uint8_t& b : plane.pixels) b = static_cast<std::uint8_t>(~b);
  }
  plane.byteCount = static_cast<std::int32_t>(bytes);
  plane.width = bitmap.width;
  plane.height = bitmap.height;
  plane.stride = bitmap.stride;
  workImage = std::move(plane);
  return true;
}

void StoreWorkImage(BitPlane& workImage, MonoBitmap& bitmap) {
  // The WorkImage's buffer holds exactly the bitmap's bytes: handing it over
  // is the copy without the pass over the page. The bitmap's old buffer goes
  // with the WorkImage.
  if (workImage.pixels.size() == bitmap.pixels.size()) {
    workImage.pixels.swap(bitmap.pixels);
  } else {
    // A hand-made bitmap whose pixels differ from its geometry takes the
    // bytes both have.
    const std::size_t shared = std::min(workImage.pixels.size(), bitmap.pixels.size());
    std::copy_n(workImage.pixels.begin(), shared, bitmap.pixels.begin());
  }
  ReleasePlane(workImage);
}

}  // namespace ostrel::engine
