// PopCountTable: the number of set bits of each byte value, that is the ink
// pixels of one WorkImage byte. Built at compile time; never changes.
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

// Code built for the processor's population-count instruction (marked
// OSTREL_POPCOUNT_TARGET) exists on x86 with GCC or Clang, and may only run
// where HasPopCountInstruction() says the processor has it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define OSTREL_POPCOUNT_INSTRUCTION 1
#define OSTREL_POPCOUNT_TARGET __attribute__((target("popcnt")))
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
