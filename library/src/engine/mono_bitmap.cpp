#include "engine/mono_bitmap.h"

#include <algorithm>
#include <new>

namespace ostrel::engine {

std::unique_ptr<MonoBitmap> CreateMonoBitmap(std::int32_t height, std::int32_t width,
                                             std::int32_t stride, std::int32_t polarity,
                                             AllocationGuard& guard) {
  if (height < 0 || width < 0 || stride < 0) return nullptr;
  if (!guard.Allow()) return nullptr;
  std::unique_ptr<MonoBitmap> bitmap(new (std::nothrow) MonoBitmap);
  if (!bitmap) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(height) * static_cast<std::size_t>(stride);
  if (!TryAllocateZeroed(bitmap->pixels, bytes, guard)) return nullptr;
  bitmap->height = height;
  bitmap->width = width;
  bitmap->stride = stride;
  bitmap->polarity = polarity;
  return bitmap;
}

void DestroyMonoBitmap(MonoBitmap* bitmap) {
  if (!bitmap) return;
  std::vector<std::uint8_t>().swap(bitmap->pixels);
  bitmap->height = bitmap->width = bitmap->stride = bitmap->polarity = 0;
}

bool MakeWorkImage(const MonoBitmap& bitmap, BitPlane& workImage, AllocationGuard& guard) {
  BitPlane plane;
  if (!AllocatePlane(plane, bitmap.width, bitmap.height, bitmap.stride, guard)) return false;
  if (bitmap.polarity == 1) {
    std::transform(bitmap.pixels.begin(), bitmap.pixels.end(), plane.pixels.begin(),
                   [](std::uint8_t b) { return static_cast<std::uint8_t>(~b); });
  } else {
    std::copy(bitmap.pixels.begin(), bitmap.pixels.end(), plane.pixels.begin());
  }
  workImage = std::move(plane);
  return true;
}

void StoreWorkImage(BitPlane& workImage, MonoBitmap& bitmap) {
  std::copy(workImage.pixels.begin(), workImage.pixels.end(), bitmap.pixels.begin());
  ReleasePlane(workImage);
}

}  // namespace ostrel::engine
