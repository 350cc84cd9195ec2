// SPDX-License-Identifier: Apache-2.0
// Inputs found by fuzzing OSR_Run, kept as regression cases: images without
// pixel bytes (width or height 0) whose other dimension is anything up to
// 2^31 - 1 are processed at once and come back unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "ostrel/ostrel.h"

namespace {

// Used as the non-zero side, and negated for the top-down case.
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// Reads a little-endian 32-bit field at offset.
std::uint32_t Field32(const std::uint8_t* p, int offset) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[offset + i]) << (8 * i);
  return v;
}

struct EmptySize {
  const char* name;
  std::int32_t width;
  std::int32_t height;
};

class ImageWithoutPixelBytes : public ::testing::TestWithParam<EmptySize> {};

// The 48-byte block holds a 40-byte header followed by room for two 4-byte palette entries and no
// pixel rows. The header fields are size 40, width, height, planes 1 and bit count 1 at offsets 12
// and 14, and colour count 2 at offset 32.
TEST_P(ImageWithoutPixelBytes, IsProcessedAndComesBackAsDeclared) {
  const std::size_t liveAtStart = gmem_live_blocks();
  GMEM_HANDLE input = gmem_alloc(48);
  auto* p = static_cast<std::uint8_t*>(gmem_lock(input));
  auto put32 = [&](int offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(GetParam().width));
  put32(8, static_cast<std::uint32_t>(GetParam().height));
  p[12] = p[14] = 1;
  put32(32, 2);
  gmem_unlock(input);

  OSR_Session* session = OSR_Init();
  ASSERT_EQ(OSR_Run(session, input, nullptr), OSR_OK);
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  // The result is the same 48 bytes: header and palette, no rows.
  ASSERT_EQ(gmem_size(result), 48u);
  const auto* r = static_cast<const std::uint8_t*>(gmem_lock(result));
  EXPECT_EQ(static_cast<std::int32_t>(Field32(r, 4)), GetParam().width);
  EXPECT_EQ(static_cast<std::int32_t>(Field32(r, 8)), GetParam().height);
  // Offset 20 holds the image byte size in a DIB header; with no pixels it must be 0.
  EXPECT_EQ(Field32(r, 20), 0u);
  gmem_unlock(result);
  // The result, session and input are each released, so the live block count must return to where
  // it started.
  OSR_DestroyRemoveBoxesImage(result);
  OSR_Done(session);
  gmem_free(input);
  EXPECT_EQ(gmem_live_blocks(), liveAtStart);
}

// A negative height marks rows stored top-down; -kMaxInt checks that form too.
INSTANTIATE_TEST_SUITE_P(Fuzzed, ImageWithoutPixelBytes,
                         ::testing::Values(EmptySize{"NoColumnsTwelveRows", 0, 12},
                                           EmptySize{"NoColumnsMaximalRows", 0, kMaxInt},
                                           EmptySize{"MaximalColumnsNoRows", kMaxInt, 0},
                                           EmptySize{"NoColumnsMaximalRowsTopDown", 0, -kMaxInt}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
