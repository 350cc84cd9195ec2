// SPDX-License-Identifier: Apache-2.0
// BuildReducedMap: one map bit per WorkImage byte, set where the byte holds
// at least `threshold` ink pixels.
//
// Eight consecutive WorkImage bytes 8k .. 8k + 7 of a row are exactly the
// eight columns of map byte k, so the map is built a 64-bit word of the
// image at a time: empty words (most of a page) are skipped, and at the
// default threshold 8 the full bytes of a word are found without a table.
// Where SSE2 is at hand, the bytes that reach a threshold of 8 or less are
// found 64 (in short rows sixteen) at a time.
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/pop_count.h"
#include "lines/evidence_maps.h"
#include "lines/lines.h"

namespace ostrel::engine {
namespace {

constexpr std::int32_t kFullByte = 8;  // ink pixels of a byte with no background

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// One map byte from the high bits of the eight bytes of `flags` (byte j, in
// memory order, gives mask 0x80 >> j); the other bits must be clear.
inline std::uint8_t MapByteOfHighBits(std::uint64_t flags) {
  // Gathers bit 8j to bit 63 - j; the partial products never overlap.
  return static_cast<std::uint8_t>(((flags >> 7) * 0x8040201008040201ull) >> 56);
}

// One map byte for the eight image bytes of `word`: set where the byte is
// 0xFF. Needs the word as loaded from memory on a little-endian machine.
inline std::uint8_t FullByteColumns(std::uint64_t word) {
  const std::uint64_t background = ~word;
  // High bit of each byte: set where that byte of `background` is non-zero.
  const std::uint64_t nonZero = ((background & kLow7) + kLow7) | background;
  return MapByteOfHighBits(~nonZero & kHigh);
}

// Map byte for the eight image bytes of `word` at a threshold of 1 to 8: the
// ink pixels of all eight bytes counted at once, each count (0 to 8) in its
// own byte. Needs the word as loaded from memory on a little-endian machine.
inline std::uint8_t DenseByteColumns(std::uint64_t word, std::int32_t threshold) {
  std::uint64_t counts = word - ((word >> 1) & 0x5555555555555555ull);
  counts = (counts & 0x3333333333333333ull) + ((counts >> 2) & 0x3333333333333333ull);
  counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  // Adding 128 - threshold to a count of at most 8 sets the byte's high bit
  // exactly where the count reaches the threshold, and never carries.
  const auto offset = static_cast<std::uint64_t>(0x80 - threshold) * 0x0101010101010101ull;
  return MapByteOfHighBits((counts + offset) & kHigh);
}

// Map byte for the eight image bytes of `word` at any threshold of 1 or more.
inline std::uint8_t DenseColumns(const std::uint8_t* bytes, std::int32_t threshold) {
  std::uint8_t columns = 0;
  for (int j = 0; j < 8; ++j) {
    if (InkPixels(bytes[j]) >= threshold) columns |= static_cast<std::uint8_t>(0x80u >> j);
  }
  return columns;
}

#if defined(__SSE2__)
// Byte value with its bits in the opposite order: the compare mask below has
// image byte j at bit j, the map wants it at 0x80 >> j.
constexpr std::array<std::uint8_t, 256> MakeBitReversal() {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (v & (1 << bit)) reversed |= 0x80 >> bit;
    }
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(reversed);
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kBitReversal = MakeBitReversal();

// The bits of every byte of `word` in the opposite order.
inline std::uint64_t ReverseBitsOfBytes(std::uint64_t word) {
  word = ((word >> 1) & 0x5555555555555555ull) | ((word & 0x5555555555555555ull) << 1);
  word = ((word >> 2) & 0x3333333333333333ull) | ((word & 0x3333333333333333ull) << 2);
  return ((word >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((word & 0x0F0F0F0F0F0F0F0Full) << 4);
}

// Marks of sixteen image bytes at the default threshold: 0xFF where the
// byte is full.
struct FullByteMarks {
  static constexpr bool kSkipBlankFirst = false;  // full bytes are rare: test the marks
  __m128i operator()(__m128i bytes) const {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xFF)));
  }
};

// Marks of sixteen image bytes at a threshold of 5 to 7: each byte's ink
// counted in its own lane (0 to 8), then compared with the threshold.
struct DenseByteMarks {
  static constexpr bool kSkipBlankFirst = true;  // blank blocks need no counting
  std::int32_t threshold;
  __m128i operator()(__m128i bytes) const {
    const __m128i pairs = _mm_sub_epi8(
        bytes, _mm_and_si128(_mm_srli_epi16(bytes, 1), _mm_set1_epi8(static_cast<char>(0x55))));
    const __m128i low2 = _mm_set1_epi8(static_cast<char>(0x33));
    const __m128i quads =
        _mm_add_epi8(_mm_and_si128(pairs, low2), _mm_and_si128(_mm_srli_epi16(pairs, 2), low2));
    const __m128i counts = _mm_and_si128(_mm_add_epi8(quads, _mm_srli_epi16(quads, 4)),
                                         _mm_set1_epi8(static_cast<char>(0x0F)));
    return _mm_cmpgt_epi8(counts, _mm_set1_epi8(static_cast<char>(threshold - 1)));
  }
};

// Marks of sixteen image bytes at a threshold of 1 to 4, cheaper than
// counting: each step clears the lowest set bit of every byte (x & (x - 1)),
// and a byte with a bit left after kThreshold - 1 steps held at least
// kThreshold ink pixels.
template <std::int32_t kThreshold>
struct FewInkMarks {
  static constexpr bool kSkipBlankFirst = true;
  __m128i operator()(__m128i bytes) const {
    const __m128i one = _mm_set1_epi8(1);
    for (std::int32_t step = 1; step < kThreshold; ++step) {
      bytes = _mm_and_si128(bytes, _mm_sub_epi8(bytes, one));
    }
    return _mm_xor_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), _mm_set1_epi8(-1));
  }
};

// The marked bytes of one row: 64 image bytes (eight map bytes) to a test,
// as most of a page holds none. A row of 64 bytes or more ends with the
// block of the last 64 bytes that begin at a multiple of eight, which
// overlaps the block before it and writes the same map bytes again; a
// shorter row is taken sixteen bytes at a time. Returns the number of image
// bytes handled (a multiple of 8). Needs a little-endian machine.
template <typename Marks>
std::int32_t MarkedBytesByBlocks(const std::uint8_t* source, std::int32_t bytes, std::uint8_t* map,
                                 Marks marks) {
  auto load = [source](std::int32_t c) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + c));
  };
  auto movemask = [](__m128i v) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
  };
  auto blank = [](__m128i v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
  };
  auto block = [&](std::int32_t c) {
    const __m128i bytes0 = load(c), bytes1 = load(c + 16), bytes2 = load(c + 32),
                  bytes3 = load(c + 48);
    if constexpr (Marks::kSkipBlankFirst) {
      if (blank(_mm_or_si128(_mm_or_si128(bytes0, bytes1), _mm_or_si128(bytes2, bytes3)))) return;
    }
    const __m128i marks0 = marks(bytes0), marks1 = marks(bytes1), marks2 = marks(bytes2),
                  marks3 = marks(bytes3);
    const __m128i any = _mm_or_si128(_mm_or_si128(marks0, marks1), _mm_or_si128(marks2, marks3));
    if (_mm_movemask_epi8(any) == 0) return;
    // Bit j of the mask is image byte c + j; map byte k takes bytes 8k .. 8k + 7.
    const std::uint64_t mask =
        movemask(marks0) | movemask(marks1) << 16 | movemask(marks2) << 32 | movemask(marks3) << 48;
    const std::uint64_t columns = ReverseBitsOfBytes(mask);
    std::memcpy(map + c / 8, &columns, sizeof columns);
  };
  std::int32_t c = 0;
  if (bytes >= 64) {
    for (; c + 64 <= bytes; c += 64) block(c);
    const std::int32_t last = (bytes - 64) & ~7;
    if (c < bytes && last + 64 > c) {
      block(last);
      c = last + 64;
    }
    return c;
  }
  for (; c + 16 <= bytes; c += 16) {
    const int marked = _mm_movemask_epi8(marks(load(c)));
    if (marked == 0) continue;
    map[c / 8] = kBitReversal[static_cast<std::size_t>(marked & 0xFF)];
    map[c / 8 + 1] = kBitReversal[static_cast<std::size_t>(marked >> 8)];
  }
  return c;
}

// MarkedBytesByBlocks at a threshold of 1 to 7.
std::int32_t DenseBytesByBlocks(const std::uint8_t* source, std::int32_t bytes, std::uint8_t* map,
                                std::int32_t threshold) {
  switch (threshold) {
    case 1:
      return MarkedBytesByBlocks(source, bytes, map, FewInkMarks<1>{});
    case 2:
      return MarkedBytesByBlocks(source, bytes, map, FewInkMarks<2>{});
    case 3:
      return MarkedBytesByBlocks(source, bytes, map, FewInkMarks<3>{});
    case 4:
      return MarkedBytesByBlocks(source, bytes, map, FewInkMarks<4>{});
    default:
      return MarkedBytesByBlocks(source, bytes, map, DenseByteMarks{threshold});
  }
}
#endif

}  // namespace

bool BuildReducedMap(const BitPlane& workImage, std::int32_t threshold, BitPlane& reducedMap,
                     AllocationGuard& guard) {
  if (!AllocateReducedMapPlane(workImage, reducedMap, guard)) return false;
  // A threshold of 0 or less marks empty bytes too: the word skip does not apply.
  constexpr bool kLittleEndian = std::endian::native == std::endian::little;
  if (threshold < 1 || !kLittleEndian) {
    FillReducedMapPlain(workImage, threshold, reducedMap);
    return true;
  }
  const std::int32_t rows = workImage.height;
  const std::int32_t wholeWords = workImage.stride / 8;
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::uint8_t* source = workImage.pixels.data() + ByteIndex(workImage, r, 0);
    std::int32_t firstWord = 0;
#if defined(__SSE2__)
    std::uint8_t* mapRow = reducedMap.pixels.data() + ByteIndex(reducedMap, r, 0);
    if (threshold == kFullByte) {
      firstWord = MarkedBytesByBlocks(source, workImage.stride, mapRow, FullByteMarks{}) / 8;
    } else if (threshold < kFullByte) {
      firstWord = DenseBytesByBlocks(source, workImage.stride, mapRow, threshold) / 8;
    }
#endif
    for (std::int32_t k = firstWord; k < wholeWords; ++k) {
      std::uint64_t word;
      std::memcpy(&word, source + 8 * k, sizeof word);
      if (word == 0) continue;
      ByteAt(reducedMap, r, k) = threshold == kFullByte  ? FullByteColumns(word)
                                 : threshold < kFullByte ? DenseByteColumns(word, threshold)
                                                         : DenseColumns(source + 8 * k, threshold);
    }
    // The last partial group (a stride of 4 mod 8) fills map byte `wholeWords`.
    std::uint8_t tail = 0;
    for (std::int32_t c = 8 * wholeWords; c < workImage.stride; ++c) {
      if (InkPixels(source[c]) >= threshold) tail |= MaskOf(c);
    }
    if (tail) ByteAt(reducedMap, r, wholeWords) = tail;
  }
  return true;
}

}  // namespace ostrel::engine
