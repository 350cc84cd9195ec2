// SPDX-License-Identifier: Apache-2.0
// Eight pixels at a time: a pixel's ink flag is moved to the high bit of its
// byte, and one multiplication gathers the eight high bits into one byte.
#include "row_packing.h"

#include <array>
#include <bit>
#include <cstring>

namespace ostrel::python {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Fu;
// Moves bit 0 of byte i to bit 63 - i: the first pixel ends in the top bit.
constexpr std::uint64_t kGatherFactor = 0x8040201008040201u;

// Pixel i of the eight at `p` in byte i (counted from the least significant).
std::uint64_t LoadEight(const std::uint8_t* p) {
  std::uint64_t value = 0;
  std::memcpy(&value, p, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

std::uint8_t GatherHighBits(std::uint64_t highBits) {
  return static_cast<std::uint8_t>((((highBits >> 7) * kGatherFactor) >> 56) & 0xFF);
}

// High bit of each byte set where the byte is nonzero.
std::uint64_t NonzeroBytes(std::uint64_t value) {
  return (((value & kLowSevenBits) + kLowSevenBits) | value) & kHighBits;
}

// High bit of each byte set where the byte is below 128.
std::uint64_t DarkBytes(std::uint64_t value) {
  return ~value & kHighBits;
}

template <std::uint64_t (*kInkBits)(std::uint64_t), bool (*kIsInk)(std::uint8_t)>
void PackRow(const std::uint8_t* source, std::int64_t width, std::uint8_t* packed) {
  std::int64_t x = 0;
  for (; x + 8 <= width; x += 8) packed[x >> 3] = GatherHighBits(kInkBits(LoadEight(source + x)));
  if (x < width) {
    unsigned byte = 0;
    for (std::int64_t i = 0; x + i < width; ++i) {
      byte |= static_cast<unsigned>(kIsInk(source[x + i])) << (7 - i);
    }
    packed[x >> 3] = static_cast<std::uint8_t>(byte);
  }
}

bool BoolInk(std::uint8_t value) {
  return value != 0;
}
bool GreyInk(std::uint8_t value) {
  return value < 128;
}

// The eight bool bytes of each packed byte value.
constexpr std::array<std::array<std::uint8_t, 8>, 256> MakeSpreadTable() {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    for (unsigned i = 0; i < 8; ++i) table[value][i] = (value >> (7 - i)) & 1;
  }
  return table;
}
constexpr auto kSpreadTable = MakeSpreadTable();

}  // namespace

void PackBoolRow(const std::uint8_t* source, std::int64_t width, std::uint8_t* packed) {
  PackRow<NonzeroBytes, BoolInk>(source, width, packed);
}

void PackGreyRow(const std::uint8_t* source, std::int64_t width, std::uint8_t* packed) {
  PackRow<DarkBytes, GreyInk>(source, width, packed);
}

void UnpackBoolRow(const std::uint8_t* packed, std::int64_t width, std::uint8_t* target) {
  std::int64_t x = 0;
  for (; x + 8 <= width; x += 8) std::memcpy(target + x, kSpreadTable[packed[x >> 3]].data(), 8);
  for (; x < width; ++x) target[x] = kSpreadTable[packed[x >> 3]][x & 7];
}

void UnpackGreyRow(const std::uint8_t* packed, const std::uint8_t* source, std::int64_t width,
                   std::uint8_t* target) {
  const auto pixel = [&](std::int64_t x) {
    const bool ink = kSpreadTable[packed[x >> 3]][x & 7] != 0;
    const std::uint8_t value = source[x];
    target[x] = ink == GreyInk(value) ? value : (ink ? 0 : 255);
  };
  std::int64_t x = 0;
  for (; x + 8 <= width; x += 8) {
    // Most bytes come back as they went in: copy those eight values at once.
    if (GatherHighBits(DarkBytes(LoadEight(source + x))) == packed[x >> 3]) {
      std::memcpy(target + x, source + x, 8);
    } else {
      for (std::int64_t i = x; i < x + 8; ++i) pixel(i);
    }
  }
  for (; x < width; ++x) pixel(x);
}

}  // namespace ostrel::python
