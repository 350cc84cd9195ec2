// SPDX-License-Identifier: Apache-2.0
// Pass 1 of line tracing a byte at a time against one position at a time, on
// every combination of the bits that decide the byte's pairing.
#include "lines/byte_pairing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ostrel::engine {
namespace {

// Three bytes of 24 columns in a plane of stride 4 (a map's stride for 24
// columns); the byte under test is byte 1 of row 1, and the five rows below
// it hold its runs.
constexpr std::int32_t kColumns = 24;
constexpr std::int32_t kRows = 7;
constexpr std::int32_t kStride = kColumns / 8 + 1;
constexpr std::int32_t kRow = 1;
constexpr std::int32_t kByte = 1;
constexpr std::int32_t kMaxRunHeight = 3;  // runs of 4 rows or more are too tall

struct Pairing {
  BitPlane copy;
  BitPlane transitions;

  explicit Pairing(std::int32_t rows = kRows) {
    AllocationGuard guard;
    EXPECT_TRUE(AllocatePlane(copy, kColumns, rows, kStride, guard));
    EXPECT_TRUE(AllocatePlane(transitions, kColumns, rows, kStride, guard));
  }
  void Randomize(std::mt19937& random) {
    for (std::uint8_t& byte : copy.pixels) byte = static_cast<std::uint8_t>(random());
    for (std::uint8_t& byte : transitions.pixels) byte = static_cast<std::uint8_t>(random());
  }
};

// Pairs the byte both ways and says where the results differ.
::testing::AssertionResult SamePairing(const Pairing& start, std::int32_t c,
                                       std::int32_t maxRunHeight = kMaxRunHeight) {
  Pairing fast = start, plain = start;
  const std::int32_t fastEnd = PairByte(fast.copy, fast.transitions, kRow, c, maxRunHeight);
  const std::int32_t plainEnd = PairBytePlain(plain.copy, plain.transitions, kRow, c, maxRunHeight);
  if (fastEnd != plainEnd) return ::testing::AssertionFailure() << "returned " << fastEnd;
  for (std::size_t i = 0; i < start.copy.pixels.size(); ++i) {
    if (fast.copy.pixels[i] != plain.copy.pixels[i] ||
        fast.transitions.pixels[i] != plain.transitions.pixels[i]) {
      return ::testing::AssertionFailure()
             << "row " << i / kStride << " byte " << i % kStride << ": copy "
             << int{fast.copy.pixels[i]} << " instead of " << int{plain.copy.pixels[i]}
             << ", transitions " << int{fast.transitions.pixels[i]} << " instead of "
             << int{plain.transitions.pixels[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PairByte, GivesThePlainResultForEveryNeighbourhood) {
  // Every value of the byte and of the byte below it, with every value of
  // the six neighbour bits that the isolation test reads beside the byte;
  // the byte above and the rows further down are random, as are the bits
  // that must not matter.
  std::mt19937 random(2024);
  Pairing start;
  const std::size_t top = static_cast<std::size_t>(kRow) * kStride + kByte;
  for (std::uint32_t topByte = 0; topByte < 256; ++topByte) {
    for (std::uint32_t underByte = 0; underByte < 256; ++underByte) {
      for (std::uint32_t edges = 0; edges < 64; ++edges) {
        start.Randomize(random);
        std::uint8_t* copy = start.copy.pixels.data();
        copy[top] = static_cast<std::uint8_t>(topByte);
        copy[top + kStride] = static_cast<std::uint8_t>(underByte);
        for (std::int32_t k = 0; k < 3; ++k) {  // rows 0 to 2
          const std::size_t row = static_cast<std::size_t>(k) * kStride;
          const auto left = static_cast<std::uint8_t>((edges >> (2 * k)) & 1);
          const auto right = static_cast<std::uint8_t>(((edges >> (2 * k + 1)) & 1) << 7);
          copy[row + kByte - 1] = static_cast<std::uint8_t>((copy[row + kByte - 1] & 0xFE) | left);
          copy[row + kByte + 1] = static_cast<std::uint8_t>((copy[row + kByte + 1] & 0x7F) | right);
        }
        ASSERT_TRUE(SamePairing(start, 8 * kByte))
            << "byte " << topByte << ", below " << underByte << ", edges " << edges;
      }
    }
  }
}

TEST(PairByte, StartsAtItsColumnAndStopsAtTheWidth) {
  std::mt19937 random(7);
  Pairing start;
  for (std::int32_t round = 0; round < 20000; ++round) {
    start.Randomize(random);
    // A width that ends inside the byte, at its end, or beyond it.
    const std::int32_t width = 8 * kByte + 1 + static_cast<std::int32_t>(random() % 16);
    start.copy.width = start.transitions.width = std::min(width, kColumns);
    const std::int32_t c = 8 * kByte + static_cast<std::int32_t>(random() % 8);
    ASSERT_TRUE(SamePairing(start, c))
        << "round " << round << ", width " << width << ", column " << c;
  }
}

// Runs of every height in a taller plane, many of them taller than the
// limit and some without a bottom: the rows below the byte hold few bits.
TEST(PairByte, WalksDownTallRunsAsThePlainOne) {
  std::mt19937 random(11);
  for (std::int32_t round = 0; round < 20000; ++round) {
    Pairing start(kRow + 2 + static_cast<std::int32_t>(random() % 40));
    start.Randomize(random);
    const std::size_t below = static_cast<std::size_t>(kRow + 2) * kStride;
    for (std::size_t i = below; i < start.copy.pixels.size(); ++i) {
      start.copy.pixels[i] = static_cast<std::uint8_t>(random() & random() & random());
    }
    const auto maxRunHeight = static_cast<std::int32_t>(random() % 20);
    ASSERT_TRUE(SamePairing(start, 8 * kByte, maxRunHeight))
        << "round " << round << ", rows " << start.copy.height << ", limit " << maxRunHeight;
  }
}

}  // namespace
}  // namespace ostrel::engine
