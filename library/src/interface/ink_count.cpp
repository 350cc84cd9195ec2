// SPDX-License-Identifier: Apache-2.0
#include "interface/ink_count.h"

#include <cstring>

#include "engine/pop_count.h"

#if defined(OSTREL_POPCOUNT_INSTRUCTION) && defined(__x86_64__)
#include <immintrin.h>
// Defined only when the population-count build option is on and the target is x86-64.
#define OSTREL_AVX2_COUNT 1
#endif

namespace ostrel::interface {
namespace {

// The caller must leave eight readable bytes from `i` on. The copy reads them without any
// alignment demand on the buffer.
std::uint64_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes.data() + i, sizeof word);
  return word;
}

// The bytes from `i` on, one at a time.
std::int64_t TailInk(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  std::int64_t ink = 0;
  // Only the remainder past the last whole step is counted here: fewer than eight bytes, or fewer
  // than 32 after the AVX2 loop.
  for (; i < bytes.size(); ++i) ink += engine::InkPixels(bytes[i]);
  return ink;
}

#ifdef OSTREL_POPCOUNT_INSTRUCTION
OSTREL_POPCOUNT_TARGET std::int64_t InkByInstruction(const std::vector<std::uint8_t>& bytes) {
  std::int64_t ink = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) ink += engine::WordInkByInstruction(WordAt(bytes, i));
  return ink + TailInk(bytes, i);
}
#endif

#ifdef OSTREL_AVX2_COUNT
// Each byte's ink from a table of the sixteen nibble counts looked up for
// both its halves, the bytes' counts summed into four 64-bit lanes.
__attribute__((target("avx2"))) std::int64_t InkByAvx2(const std::vector<std::uint8_t>& bytes) {
  // `_mm256_shuffle_epi8` looks up within each 128-bit half, so the sixteen counts are repeated
  // for the upper half. For example, byte 0xB7 has low nibble 7 with count 3 and high nibble B
  // with count 3, which gives 6.
  const __m256i nibbleInk = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,  //
                                             0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
  __m256i sums = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= bytes.size(); i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data() + i));
    const __m256i low = _mm256_and_si256(v, lowNibbles);
    // The shift works on 16-bit lanes and pulls the next byte's low bits into each high nibble;
    // the mask drops them.
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), lowNibbles);
    const __m256i ink =
        _mm256_add_epi8(_mm256_shuffle_epi8(nibbleInk, low), _mm256_shuffle_epi8(nibbleInk, high));
    // A sum of absolute differences against zero adds each group of eight byte counts, at most 64,
    // into one 64-bit lane.
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(ink, _mm256_setzero_si256()));
  }
  std::uint64_t lanes[4];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), sums);
  return static_cast<std::int64_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]) + TailInk(bytes, i);
}

bool HasAvx2() {
  // The processor is queried once, on the first call, and the answer is kept for later calls.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

std::int64_t CountInkPortably(const std::vector<std::uint8_t>& bytes) {
  std::int64_t ink = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) ink += engine::WordInk(WordAt(bytes, i));
  return ink + TailInk(bytes, i);
}

bool CountInkByInstruction(const std::vector<std::uint8_t>& bytes, std::int64_t& ink) {
#ifdef OSTREL_POPCOUNT_INSTRUCTION
  if (engine::HasPopCountInstruction()) {
    ink = InkByInstruction(bytes);
    return true;
  }
#endif
  (void)bytes;
  (void)ink;
  return false;
}

bool CountInkByAvx2(const std::vector<std::uint8_t>& bytes, std::int64_t& ink) {
#ifdef OSTREL_AVX2_COUNT
  if (HasAvx2()) {
    ink = InkByAvx2(bytes);
    return true;
  }
#endif
  (void)bytes;
  (void)ink;
  return false;
}

std::int64_t CountInk(const std::vector<std::uint8_t>& bytes) {
  std::int64_t ink = 0;
  // Each fast counter leaves `ink` untouched when it gives false, so the tries fall through to the
  // portable count.
  if (CountInkByAvx2(bytes, ink) || CountInkByInstruction(bytes, ink)) return ink;
  return CountInkPortably(bytes);
}

}  // namespace ostrel::interface
