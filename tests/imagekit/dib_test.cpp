// SPDX-License-Identifier: Apache-2.0
// Packed DIBs: header, colour count 2, palette, bottom-up rows padded to 4
// bytes, and the way back.
#include <cstring>

#include "fixtures.h"
#include "gtest/gtest.h"

namespace imagekit {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// Owns a block for the length of a test.
struct Block {
  GMEM_HANDLE handle;
  explicit Block(GMEM_HANDLE h) : handle(h) {}
  ~Block() { gmem_free(handle); }
  std::vector<std::uint8_t> Bytes() const {
    const auto* p = static_cast<const std::uint8_t*>(gmem_lock(handle));
    std::vector<std::uint8_t> bytes(p, p + gmem_size(handle));
    gmem_unlock(handle);
    return bytes;
  }
};

TEST(CopyToDib, OneBitLayout) {
  // 10 x 3: pixel (x, y) is ink exactly at x == y, palette index 0 black.
  Image image;
  image.width = 10;
  image.height = 3;
  image.bitsPerPixel = 1;
  image.stride = 4;
  image.palette = {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
  image.pixels.assign(12, 0xff);
  image.pixels[0] = 0x7f;  // row 0: x = 0 black
  image.pixels[4] = 0xbf;  // row 1: x = 1
  image.pixels[8] = 0xdf;  // row 2: x = 2
  image.dpiX = image.dpiY = 300;
  const Block dib(CopyToDib(image));
  ASSERT_NE(dib.handle, nullptr);
  const std::vector<std::uint8_t> b = dib.Bytes();
  ASSERT_EQ(b.size(), 48u + 3 * 4);
  EXPECT_EQ(Le32(&b[0]), 40u);
  EXPECT_EQ(static_cast<std::int32_t>(Le32(&b[4])), 10);
  EXPECT_EQ(static_cast<std::int32_t>(Le32(&b[8])), 3);  // positive: bottom-up
  EXPECT_EQ(b[12] | b[13] << 8, 1);                      // planes
  EXPECT_EQ(b[14] | b[15] << 8, 1);                      // bits per pixel
  EXPECT_EQ(Le32(&b[16]), 0u);                           // uncompressed
  EXPECT_EQ(Le32(&b[20]), 12u);
  EXPECT_EQ(Le32(&b[24]), 11811u);  // 300 dpi in pixels per metre
  EXPECT_EQ(Le32(&b[32]), 2u);      // colour count
  const std::uint8_t palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_EQ(std::memcmp(&b[40], palette, 8), 0);
  // Rows bottom-up: the last image row comes first.
  EXPECT_EQ(b[48], 0xdf);
  EXPECT_EQ(b[52], 0xbf);
  EXPECT_EQ(b[56], 0x7f);
}

TEST(CopyToDib, RoundTripsEveryDepth) {
  for (int bpp : {1, 8, 24}) {
    for (int width : {1, 7, 8, 31, 33}) {
      SCOPED_TRACE(std::to_string(bpp) + " bits, width " + std::to_string(width));
      const Image image = testing::PatternImage(bpp, width, 5);
      const Block dib(CopyToDib(image));
      ASSERT_NE(dib.handle, nullptr);
      const std::size_t paletteBytes = bpp == 24 ? 0 : 4u << bpp;
      EXPECT_EQ(gmem_size(dib.handle),
                40 + paletteBytes + static_cast<std::size_t>(Image::StrideFor(width, bpp)) * 5);
      const LoadResult back = CreateFromDib(dib.handle);
      ASSERT_TRUE(back.ok()) << back.error;
      EXPECT_EQ(back.image, image);
    }
  }
}

TEST(CreateFromDib, ReadsTopDownRows) {
  const Image image = testing::PatternImage(1, 19, 6);
  const Block dib(CopyToDib(image));
  // Make it a top-down DIB: negative height, rows reversed.
  auto* p = static_cast<std::uint8_t*>(gmem_lock(dib.handle));
  const std::int32_t negative = -6;
  std::memcpy(p + 8, &negative, 4);
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) std::swap(p[48 + 4 * r + k], p[48 + 4 * (5 - r) + k]);
  }
  gmem_unlock(dib.handle);
  const LoadResult back = CreateFromDib(dib.handle);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.image, image);
}

TEST(CreateFromDib, RefusesBadBlocksWithAText) {
  EXPECT_FALSE(CreateFromDib(nullptr).ok());
  EXPECT_FALSE(CreateFromDib(nullptr).error.empty());

  const Image image = testing::PatternImage(1, 64, 10);
  const Block good(CopyToDib(image));
  const std::vector<std::uint8_t> bytes = good.Bytes();
  auto withBytes = [](std::vector<std::uint8_t> b) {
    Block block(gmem_alloc(b.size()));
    std::memcpy(gmem_lock(block.handle), b.data(), b.size());
    gmem_unlock(block.handle);
    return CreateFromDib(block.handle);
  };
  std::vector<std::uint8_t> shortRows(bytes.begin(), bytes.end() - 1);
  std::vector<std::uint8_t> shortHeader(bytes.begin(), bytes.begin() + 39);
  std::vector<std::uint8_t> fourBits = bytes;
  fourBits[14] = 4;
  std::vector<std::uint8_t> compressed = bytes;
  compressed[16] = 1;
  std::vector<std::uint8_t> huge = bytes;
  huge[6] = 0x7f;  // width about 8 million
  for (const auto& bad : {shortRows, shortHeader, fourBits, compressed, huge}) {
    const LoadResult result = withBytes(bad);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.empty());
  }
  // A freed handle is answered, not read.
  GMEM_HANDLE freed = CopyToDib(image);
  gmem_free(freed);
  EXPECT_FALSE(CreateFromDib(freed).ok());
}

}  // namespace
}  // namespace imagekit
