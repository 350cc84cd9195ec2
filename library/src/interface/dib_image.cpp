// SPDX-License-Identifier: Apache-2.0
// The C++ API's reading of a packed DIB: the library's own reader, with the
// rows handed over as a MonoImage.
#include <utility>

#include "engine/allocation_guard.h"
#include "interface/packed_dib.h"
#include "ostrel/ostrel.hpp"

namespace ostrel {

DibReading MonoImageFromPackedDib(GMEM_HANDLE dib) noexcept {
  DibReading reading;
  try {
    engine::AllocationGuard guard;
    interface::DibReadResult read = interface::MonoBitmapFromDib(dib, guard);
    if (!read.bitmap) {
      reading.status = Status::kBadInput;
      return reading;
    }
    engine::MonoBitmap& bitmap = *read.bitmap;
    if (bitmap.polarity != 0) {
      for (std::uint8_t& byte : bitmap.pixels) byte = static_cast<std::uint8_t>(~byte);
    }
    reading.image.width = bitmap.width;
    reading.image.height = bitmap.height;
    reading.image.stride = bitmap.stride;
    reading.image.bits = std::move(bitmap.pixels);
    reading.topDown = read.topDown;
  } catch (...) {
    reading = DibReading{};
    reading.status = Status::kBadInput;
  }
  return reading;
}

}  // namespace ostrel
