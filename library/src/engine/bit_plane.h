/* SPDX-License-Identifier: Apache-2.0 */
// The engine's 1-bit planes and the rules by which every stage addresses them.
//
// Layout of a plane (the WorkImage, the ReducedMap and the two EdgeMaps):
//  - `height` rows of `stride` bytes each, row 0 first: rows keep the memory
//    order of the caller's DIB, so "up" and "above" always mean toward row 0;
//  - position x of row r is the bit with mask 0x80 >> (x % 8) in byte
//    r * stride + x / 8: mask 0x80 is the leftmost position of a byte;
//  - a set bit is ink in every engine plane;
//  - the padding positions between `width` and 8 * stride are addressable and
//    evaluated like any other.
// In a map, column c stands for WorkImage byte c of the same row.
//
// Stages touch bits only through the helpers below. The *OrClear / *IfInside
// forms are for rules that may reach past the plane: reads outside count as
// clear, writes outside are skipped, and nothing ever wraps into another row.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/allocation_guard.h"
#include "engine/byte_masks.h"

namespace ostrel::engine {

struct BitPlane {
  BitPlane() = default;
  BitPlane(const BitPlane&) = default;
  BitPlane(BitPlane&&) noexcept = default;
  BitPlane& operator=(const BitPlane&) = default;
  BitPlane& operator=(BitPlane&&) noexcept = default;
  // Hands the buffer to this thread's cache of recent buffers.
  ~BitPlane();

  std::vector<std::uint8_t> pixels;  // height * stride bytes, owned
  std::int32_t byteCount = 0;        // height * stride
  std::int32_t width = 0;            // pixels (WorkImage) or map columns (maps)
  std::int32_t height = 0;
  std::int32_t stride = 0;  // bytes per row

  bool empty() const { return pixels.empty(); }
};

// Makes `plane` a zero-filled plane of the given geometry.
// False, with the plane left as it was, when the buffer cannot be had.
bool AllocatePlane(BitPlane& plane, std::int32_t width, std::int32_t height, std::int32_t stride,
                   AllocationGuard& guard);

// Releases the buffer and zeroes every field.
void ReleasePlane(BitPlane& plane);

inline bool IsInside(const BitPlane& p, std::int32_t x, std::int32_t r) {
  return r >= 0 && r < p.height && x >= 0 && x < 8 * p.stride;
}
inline bool IsByteInside(const BitPlane& p, std::int32_t r, std::int32_t c) {
  return r >= 0 && r < p.height && c >= 0 && c < p.stride;
}

inline std::size_t ByteIndex(const BitPlane& p, std::int32_t r, std::int32_t c) {
  return static_cast<std::size_t>(r) * static_cast<std::size_t>(p.stride) +
         static_cast<std::size_t>(c);
}

// Byte c of row r; the position must be inside the plane.
inline std::uint8_t& ByteAt(BitPlane& p, std::int32_t r, std::int32_t c) {
  return p.pixels[ByteIndex(p, r, c)];
}
inline std::uint8_t ByteAt(const BitPlane& p, std::int32_t r, std::int32_t c) {
  return p.pixels[ByteIndex(p, r, c)];
}
// Byte c of row r, or 0 when the position lies outside the plane.
inline std::uint8_t ByteOrZero(const BitPlane& p, std::int32_t r, std::int32_t c) {
  return IsByteInside(p, r, c) ? ByteAt(p, r, c) : std::uint8_t{0};
}

// Bytes c to c + 7 of row r as one word, in memory order; all eight must lie
// inside the row. For whole-byte work that does not depend on the bit order
// of the word (counting ink, testing for any ink).
inline std::uint64_t EightBytesAt(const BitPlane& p, std::int32_t r, std::int32_t c) {
  std::uint64_t word;
  std::memcpy(&word, p.pixels.data() + ByteIndex(p, r, c), sizeof word);
  return word;
}

// A word of eight bytes turned from memory order to column order (the first
// byte's first pixel in the top bit) or back: the same swap both ways.
inline std::uint64_t SwapColumnOrder(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}

// Position x of row r; the position must be inside the plane.
inline bool TestBit(const BitPlane& p, std::int32_t x, std::int32_t r) {
  return (ByteAt(p, r, x >> 3) & MaskOf(x)) != 0;
}
inline void SetBit(BitPlane& p, std::int32_t x, std::int32_t r) {
  ByteAt(p, r, x >> 3) |= MaskOf(x);
}
inline void ClearBit(BitPlane& p, std::int32_t x, std::int32_t r) {
  ByteAt(p, r, x >> 3) &= static_cast<std::uint8_t>(~MaskOf(x));
}

// Bounds-checked forms: outside the plane a read is clear and a write is skipped.
inline bool TestBitOrClear(const BitPlane& p, std::int32_t x, std::int32_t r) {
  return IsInside(p, x, r) && TestBit(p, x, r);
}
inline void ClearBitIfInside(BitPlane& p, std::int32_t x, std::int32_t r) {
  if (IsInside(p, x, r)) ClearBit(p, x, r);
}
inline void SetBitIfInside(BitPlane& p, std::int32_t x, std::int32_t r) {
  if (IsInside(p, x, r)) SetBit(p, x, r);
}

// The bytes of a plane for tight loops that write: the buffer address and the
// stride are held in the view, so a byte written through it does not make the
// compiler load them again from the plane. Positions must lie inside the
// plane, and the plane's buffer must not be replaced while the view is used.
class ByteView {
 public:
  explicit ByteView(BitPlane& p) : bytes_(p.pixels.data()), stride_(p.stride) {}
  std::uint8_t& At(std::int32_t r, std::int32_t c) const {
    return bytes_[static_cast<std::ptrdiff_t>(r) * stride_ + c];
  }
  // Bytes c to c + 7 of row r as one word in memory order, and its store;
  // all eight must lie inside the row.
  std::uint64_t EightBytes(std::int32_t r, std::int32_t c) const {
    std::uint64_t word;
    std::memcpy(&word, &At(r, c), sizeof word);
    return word;
  }
  void SetEightBytes(std::int32_t r, std::int32_t c, std::uint64_t word) const {
    std::memcpy(&At(r, c), &word, sizeof word);
  }

 private:
  std::uint8_t* bytes_;
  std::ptrdiff_t stride_;
};

// The read-only counterpart of ByteView, for tight loops that read one plane
// while writing another: the buffer address and stride stay in the view.
class ConstByteView {
 public:
  explicit ConstByteView(const BitPlane& p) : bytes_(p.pixels.data()), stride_(p.stride) {}
  std::uint8_t At(std::int32_t r, std::int32_t c) const {
    return bytes_[static_cast<std::ptrdiff_t>(r) * stride_ + c];
  }
  // Position x of row r; the position must be inside the plane.
  bool Test(std::int32_t x, std::int32_t r) const { return (At(r, x >> 3) & MaskOf(x)) != 0; }

 private:
  const std::uint8_t* bytes_;
  std::ptrdiff_t stride_;
};

// A walking position: a byte index into `pixels` and the mask of the bit.
// Stepping right shifts the mask right and moves to the next byte after 0x01;
// stepping left shifts it left and moves to the previous byte after 0x80.
// Moving a row adds or subtracts the stride; the column stays.
struct BitCursor {
  std::ptrdiff_t byte = 0;
  std::uint8_t mask = 0x80;

  static BitCursor At(const BitPlane& p, std::int32_t x, std::int32_t r) {
    return {static_cast<std::ptrdiff_t>(ByteIndex(p, r, x >> 3)), MaskOf(x)};
  }
  void StepRight() {
    mask = static_cast<std::uint8_t>(mask >> 1);
    if (mask == 0) {
      mask = 0x80;
      ++byte;
    }
  }
  void StepLeft() {
    if (mask == 0x80) {
      mask = 0x01;
      --byte;
    } else {
      mask = static_cast<std::uint8_t>(mask << 1);
    }
  }
  void NextRow(std::int32_t stride) { byte += stride; }
  void PreviousRow(std::int32_t stride) { byte -= stride; }

  bool Test(const BitPlane& p) const {
    return (p.pixels[static_cast<std::size_t>(byte)] & mask) != 0;
  }
  void Set(BitPlane& p) const { p.pixels[static_cast<std::size_t>(byte)] |= mask; }
  void Clear(BitPlane& p) const {
    p.pixels[static_cast<std::size_t>(byte)] &= static_cast<std::uint8_t>(~mask);
  }
};

}  // namespace ostrel::engine
