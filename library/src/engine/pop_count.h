/* SPDX-License-Identifier: Apache-2.0 */
// Population counts: the ink pixels of a byte, of each byte of a word and of
// a word. PopCountTable holds the count of each byte value; built at compile
// time, it never changes. Words are counted without the processor's
// instruction unless the caller is built for it (OSTREL_POPCOUNT_TARGET).
#pragma once

#include <array>
#include <cstdint>

namespace ostrel::engine {

constexpr std::array<std::uint8_t, 256> MakePopCountTable() {
  std::array<std::uint8_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    int bits = 0;
    for (int v = value; v != 0; v >>= 1) bits += v & 1;
    table[static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(bits);
  }
  return table;
}

inline constexpr std::array<std::uint8_t, 256> kPopCountTable = MakePopCountTable();

inline int InkPixels(std::uint8_t byte) {
  return kPopCountTable[byte];
}

// Ink pixels of each byte of `word`, one count (0 to 8) per byte lane.
inline constexpr std::uint64_t ByteLaneInk(std::uint64_t word) {
  std::uint64_t v = word - ((word >> 1) & 0x5555555555555555u);
  v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
  return (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
}

// Ink pixels of `word`, from its byte lane counts.
inline constexpr std::int64_t WordInk(std::uint64_t word) {
  return static_cast<std::int64_t>((ByteLaneInk(word) * 0x0101010101010101u) >> 56);
}

// Code built for the processor's population-count instruction (marked
// OSTREL_POPCOUNT_TARGET) exists on x86 with GCC or Clang, and may only run
// where HasPopCountInstruction() says the processor has it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define OSTREL_POPCOUNT_INSTRUCTION 1
#define OSTREL_POPCOUNT_TARGET __attribute__((target("popcnt")))
#endif

#ifdef OSTREL_POPCOUNT_INSTRUCTION
// Ink pixels of `word` by the instruction; only for OSTREL_POPCOUNT_TARGET code.
OSTREL_POPCOUNT_TARGET inline std::int64_t WordInkByInstruction(std::uint64_t word) {
  return __builtin_popcountll(word);
}
#endif

inline bool HasPopCountInstruction() {
#ifdef OSTREL_POPCOUNT_INSTRUCTION
  static const bool has = __builtin_cpu_supports("popcnt");
  return has;
#else
  return false;
#endif
}

}  // namespace ostrel::engine
