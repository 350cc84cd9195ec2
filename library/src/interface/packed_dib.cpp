// SPDX-License-Identifier: Apache-2.0
#include "interface/packed_dib.h"

#include <cstring>
#include <limits>

namespace ostrel::interface {
namespace {

// Assembles the value little-endian whatever the host's byte order; four bytes must be readable at
// `p`.
std::int32_t ReadInt32(const std::uint8_t* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                          static_cast<std::uint32_t>(p[2]) << 16 |
                          static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(u);
}
std::uint32_t ReadUint32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(ReadInt32(p));
}
std::uint16_t ReadUint16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void WriteUint32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void WriteUint16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Unlocks the block when the read ends, whichever way it ends.
class LockedBlock {
 public:
  // A null lock result marks the lock as failed, and the destructor then skips the unlock.
  explicit LockedBlock(GMEM_HANDLE handle)
      : handle_(handle), bytes_(static_cast<const std::uint8_t*>(gmem_lock(handle))) {}
  ~LockedBlock() {
    if (bytes_) gmem_unlock(handle_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  const std::uint8_t* bytes() const { return bytes_; }

 private:
  GMEM_HANDLE handle_;
  const std::uint8_t* bytes_;
};

}  // namespace

// Fields are read only after the block has been locked and found to hold at least the header and
// the palette, so every fixed offset below lies inside it.
DibReadResult MonoBitmapFromDib(GMEM_HANDLE dib, engine::AllocationGuard& guard) {
  DibReadResult result;
  LockedBlock block(dib);
  const std::uint8_t* bytes = block.bytes();
  if (!bytes) return result;
  const std::size_t blockSize = gmem_size(dib);
  if (blockSize < kPixelOffset) return result;

  // The offsets are those of the standard info header: size at 0, width at 4, height at 8, bit
  // count at 14, compression at 16 and colours used at 32.
  if (ReadUint32(bytes + 0) != kInfoHeaderSize) return result;
  if (ReadUint16(bytes + 14) != 1) return result;  // biBitCount
  if (ReadUint32(bytes + 16) != 0) return result;  // biCompression: none
  if (ReadUint32(bytes + 32) != 2) return result;  // biClrUsed: exactly 2

  const std::int32_t declaredWidth = ReadInt32(bytes + 4);
  const std::int32_t declaredHeight = ReadInt32(bytes + 8);
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // `INT32_MIN` has no positive counterpart in 32 bits; for other values the magnitudes are taken
  // in 64 bits.
  if (declaredWidth == kMin || declaredHeight == kMin) return result;
  const std::int64_t width = declaredWidth < 0 ? -std::int64_t{declaredWidth} : declaredWidth;
  const std::int64_t height = declaredHeight < 0 ? -std::int64_t{declaredHeight} : declaredHeight;
  const std::int64_t stride = engine::MonoStride(width);
  // Planes are indexed with 32-bit byte counts; larger images are refused.
  const std::int64_t pixelBytes = height * stride;
  // For example, a height of 100000 rows with a stride of 32768 bytes needs 3276800000 bytes,
  // which is above the 32-bit limit, so it is refused.
  if (pixelBytes > std::numeric_limits<std::int32_t>::max()) return result;
  // The subtraction cannot wrap because the block was checked to hold at least `kPixelOffset`
  // bytes.
  if (static_cast<std::uint64_t>(pixelBytes) > blockSize - kPixelOffset) return result;

  // Palette entry 0 (blue, green, red) all zero: the stored bits hold ink as 0.
  const std::int32_t polarity = (bytes[40] == 0 && bytes[41] == 0 && bytes[42] == 0) ? 1 : 0;

  auto bitmap = engine::CreateMonoBitmapFromRows(
      static_cast<std::int32_t>(height), static_cast<std::int32_t>(width),
      static_cast<std::int32_t>(stride), polarity, bytes + kPixelOffset, guard);
  if (!bitmap) return result;
  result.bitmap = std::move(bitmap);
  // The rows keep their stored order; only the sign of the declared height records which row comes
  // first.
  result.topDown = declaredHeight < 0;
  return result;
}

// The guard is asked before any block is allocated, so a refused request makes no block at all.
GMEM_HANDLE MonoBitmapToDib(const engine::MonoBitmap& bitmap, bool topDown,
                            engine::AllocationGuard& guard) {
  if (!guard.Allow()) return nullptr;
  const std::size_t pixelBytes =
      static_cast<std::size_t>(bitmap.height) * static_cast<std::size_t>(bitmap.stride);
  GMEM_HANDLE handle = gmem_alloc(kPixelOffset + pixelBytes);
  if (!handle) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(gmem_lock(handle));
  if (!bytes) {
    gmem_free(handle);
    return nullptr;
  }
  WriteUint32(bytes + 0, kInfoHeaderSize);
  WriteUint32(bytes + 4, static_cast<std::uint32_t>(bitmap.width));
  // A negative height marks the rows as stored top row first.
  WriteUint32(bytes + 8, static_cast<std::uint32_t>(topDown ? -bitmap.height : bitmap.height));
  WriteUint16(bytes + 12, 1);  // biPlanes
  WriteUint16(bytes + 14, 1);  // biBitCount
  WriteUint32(bytes + 16, 0);  // biCompression
  // Image size: exactly height times stride, with no padding.
  WriteUint32(bytes + 20, static_cast<std::uint32_t>(pixelBytes));
  WriteUint32(bytes + 32, 2);               // biClrUsed
  WriteUint32(bytes + 36, 2);               // biClrImportant
  bytes[40] = bytes[41] = bytes[42] = 255;  // entry 0: white; entry 1 stays black
  // The copy is skipped for an empty bitmap, whose data pointer may be null.
  if (pixelBytes > 0) std::memcpy(bytes + kPixelOffset, bitmap.pixels.data(), pixelBytes);
  // The block is unlocked before it is returned, and from then on its handle is the caller's to
  // free.
  gmem_unlock(handle);
  return handle;
}

}  // namespace ostrel::interface
