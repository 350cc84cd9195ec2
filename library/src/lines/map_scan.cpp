// SPDX-License-Identifier: Apache-2.0
#include "lines/map_scan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrel::engine {
namespace {

// The first index from `index` on whose 64-byte block (or, near the end, a
// smaller block) holds a set bit, or the first index too close to `end` for
// a whole block: long empty stretches are passed over a block to a test.
std::size_t SkipEmptyBlocks(const std::uint8_t* bytes, std::size_t index, std::size_t end) {
#if defined(__SSE2__)
  auto load = [bytes](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  auto empty = [](__m128i v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
  };
  while (index + 64 <= end &&
         empty(_mm_or_si128(_mm_or_si128(load(index), load(index + 16)),
                            _mm_or_si128(load(index + 32), load(index + 48))))) {
    index += 64;
  }
  while (index + 16 <= end && empty(load(index))) index += 16;
#else
  while (index + 32 <= end) {
    std::uint64_t words[4];
    std::memcpy(words, bytes + index, sizeof words);
    if ((words[0] | words[1] | words[2] | words[3]) != 0) break;
    index += 32;
  }
#endif
  return index;
}

bool NextSetPositionPlain(const BitPlane& plane, std::int32_t& r, std::int32_t& c) {
  const std::int32_t columns = plane.width < 8 * plane.stride ? plane.width : 8 * plane.stride;
  for (; r < plane.height; ++r, c = 0) {
    for (; c < columns; ++c) {
      if (TestBit(plane, c, r)) return true;
    }
  }
  return false;
}

// The map's bytes are one run in scan order, so the search walks the buffer
// and skips whole empty words; a hit beyond `width` moves on to the next row.
bool NextSetPositionWords(const BitPlane& plane, std::int32_t& r, std::int32_t& c) {
  const std::int32_t columns = plane.width < 8 * plane.stride ? plane.width : 8 * plane.stride;
  const std::size_t end = static_cast<std::size_t>(plane.height) * plane.stride;
  const std::uint8_t* bytes = plane.pixels.data();
  while (r < plane.height) {
    if (c >= columns) {
      ++r;
      c = 0;
      continue;
    }
    const std::size_t rowStart = ByteIndex(plane, r, 0);
    std::size_t index = rowStart + static_cast<std::size_t>(c >> 3);
    std::uint8_t byte = static_cast<std::uint8_t>(bytes[index] & MaskFrom(c));
    while (byte == 0) {
      ++index;
      index = SkipEmptyBlocks(bytes, index, end);
      while (index + 8 <= end) {
        std::uint64_t word;
        std::memcpy(&word, bytes + index, sizeof word);
        if (word != 0) break;
        index += 8;
      }
      if (index >= end) return false;
      byte = bytes[index];
    }
    std::size_t column = index - rowStart;
    if (column >= static_cast<std::size_t>(plane.stride)) {  // a later row
      r = static_cast<std::int32_t>(index / static_cast<std::size_t>(plane.stride));
      column = index % static_cast<std::size_t>(plane.stride);
    }
    c = static_cast<std::int32_t>(column) * 8 + std::countl_zero(byte);
    if (c < columns) return true;
    ++r;
    c = 0;
  }
  return false;
}

}  // namespace

std::uint64_t NonEmptyBytes(const std::uint8_t* bytes, std::int32_t count) {
  std::uint64_t found = 0;
  std::int32_t i = 0;
#if defined(__SSE2__)
  auto nonZero = [bytes](std::int32_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    return static_cast<std::uint64_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) &
                                      0xFFFF);
  };
  for (; i + 16 <= count; i += 16) found |= nonZero(i) << i;
  if (i < count && count >= 16) {  // the last sixteen bytes, overlapping
    found |= nonZero(count - 16) >> (16 - (count - i)) << i;
    i = count;
  }
#endif
  for (; i < count; ++i) {
    if (bytes[i] != 0) found |= std::uint64_t{1} << i;
  }
  return found;
}

std::uint64_t NonEmptyBytesPlain(const std::uint8_t* bytes, std::int32_t count) {
  std::uint64_t found = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) found |= std::uint64_t{1} << i;
  }
  return found;
}

bool NextSetPositionAnywhere(const BitPlane& plane, ScanMode mode, std::int32_t& r,
                             std::int32_t& c) {
  if (plane.stride <= 0 || r < 0 || c < 0) return false;
  return mode == ScanMode::kWordSkipping ? NextSetPositionWords(plane, r, c)
                                         : NextSetPositionPlain(plane, r, c);
}

}  // namespace ostrel::engine
