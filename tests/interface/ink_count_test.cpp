// SPDX-License-Identifier: Apache-2.0
// The ink counts of the C++ API's report, each counter against a count a
// byte at a time.
#include "interface/ink_count.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/pop_count.h"

namespace ostrel::interface {
namespace {

std::int64_t InkByBytes(const std::vector<std::uint8_t>& bytes) {
  std::int64_t ink = 0;
  for (std::uint8_t byte : bytes) ink += engine::InkPixels(byte);
  return ink;
}

// Buffers of every length around the word and block sizes, and a page's.
TEST(InkCount, EveryCounterCountsTheBytes) {
  std::mt19937 random(31);
  for (int round = 0; round < 1000; ++round) {
    std::vector<std::uint8_t> bytes(round < 999 ? random() % 300 : 310 * 3508);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random() % 3 == 0 ? 0xFF : random());
    const std::int64_t expected = InkByBytes(bytes);
    ASSERT_EQ(CountInk(bytes), expected) << "round " << round;
    ASSERT_EQ(CountInkPortably(bytes), expected) << "round " << round;
    std::int64_t ink = -1;
    if (CountInkByInstruction(bytes, ink)) {
      ASSERT_EQ(ink, expected) << "round " << round;
    }
    if (CountInkByAvx2(bytes, ink)) {
      ASSERT_EQ(ink, expected) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace ostrel::interface
