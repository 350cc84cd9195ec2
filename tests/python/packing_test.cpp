// SPDX-License-Identifier: Apache-2.0
// The Python module's pixel packing: exact bytes on small pages, the fast
// row packing against the per-pixel loops on random pages, and the turn of a
// report back to page rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "page_image.h"

namespace ostrel::python {
namespace {

PixelView Contiguous(const std::vector<std::uint8_t>& pixels, std::int64_t height,
                     std::int64_t width, PixelKind kind) {
  return {pixels.data(), height, width, width, 1, kind};
}

TEST(PagePacking, BottomRowFirstLeftmostPixelHighBit) {
  // Row 0: ink at x = 0 and x = 9; row 1: ink at x = 7 and x = 8.
  const std::vector<std::uint8_t> grey = {0,   255, 255, 255, 255, 255, 255, 255, 255, 127,
                                          255, 200, 128, 255, 255, 255, 255, 0,   3,   255};
  const MonoImage packed = PackBottomUp(Contiguous(grey, 2, 10, PixelKind::kGrey));
  ASSERT_EQ(packed.stride, 4);
  const std::vector<std::uint8_t> expected = {0x01, 0x80, 0, 0, 0x80, 0x40, 0, 0};
  EXPECT_EQ(packed.bits, expected);

  std::vector<std::uint8_t> flags(grey.size());
  for (std::size_t i = 0; i < grey.size(); ++i) flags[i] = grey[i] < 128 ? 1 : 0;
  EXPECT_EQ(PackBottomUp(Contiguous(flags, 2, 10, PixelKind::kBool)).bits, expected);
}

TEST(PagePacking, GreyResultKeepsValuesAndWhitensErasedInk) {
  const std::vector<std::uint8_t> grey = {10, 127, 128, 250, 0, 90};
  const PixelView view = Contiguous(grey, 1, 6, PixelKind::kGrey);
  MonoImage result = PackBottomUp(view);
  result.SetInk(1, 0, false);  // erased
  result.SetInk(3, 0, true);   // ink added
  std::vector<std::uint8_t> out(6);
  UnpackBottomUp(view, result, out.data());
  EXPECT_EQ(out, (std::vector<std::uint8_t>{10, 255, 128, 0, 0, 90}));
}

// A page of random bytes held with a column stride of 3 inside a larger
// buffer, so the same pixels can be read contiguously or strided.
struct RandomPage {
  std::vector<std::uint8_t> contiguous, strided;
  std::int64_t height, width;
};

RandomPage MakeRandomPage(std::mt19937& random, std::int64_t height, std::int64_t width,
                          PixelKind kind) {
  RandomPage page{{}, {}, height, width};
  std::uniform_int_distribution<int> byte(0, 255), coin(0, 3);
  page.contiguous.resize(static_cast<std::size_t>(height * width));
  for (std::uint8_t& value : page.contiguous) {
    const int draw = byte(random);
    // Bool pages are mostly 0 and 1 with some other nonzero bytes; grey pages
    // lean on the values next to the ink limit.
    value = kind == PixelKind::kBool
                ? static_cast<std::uint8_t>(coin(random) ? draw & 1 : draw)
                : static_cast<std::uint8_t>(coin(random) ? draw : 126 + draw % 4);
  }
  page.strided.assign(page.contiguous.size() * 3, 0xA5);
  for (std::size_t i = 0; i < page.contiguous.size(); ++i) page.strided[i * 3] = page.contiguous[i];
  return page;
}

TEST(PagePacking, FastPathsEqualThePerPixelLoopsOnRandomPages) {
  std::mt19937 random(20261217);
  std::uniform_int_distribution<std::int64_t> side(1, 97);
  for (int trial = 0; trial < 400; ++trial) {
    const PixelKind kind = trial % 2 ? PixelKind::kGrey : PixelKind::kBool;
    const std::int64_t height = side(random), width = trial < 64 ? trial + 1 : side(random);
    const RandomPage page = MakeRandomPage(random, height, width, kind);
    const PixelView fast = Contiguous(page.contiguous, height, width, kind);
    const PixelView strided{page.strided.data(), height, width, width * 3, 3, kind};
    // The same rows read from the last one up (negative row stride).
    const PixelView upward{
        page.contiguous.data() + (height - 1) * width, height, width, -width, 1, kind};
    const MonoImage expected = PackBottomUpPlain(fast);
    ASSERT_EQ(PackBottomUp(fast), expected) << "trial " << trial;
    ASSERT_EQ(PackBottomUp(strided), expected) << "trial " << trial;
    MonoImage flipped = PackBottomUpPlain(upward);
    ASSERT_EQ(PackBottomUp(upward), flipped) << "trial " << trial;

    // A random result, padding bits included, read back both ways.
    MonoImage result = expected;
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::uint8_t& b : result.bits) b = static_cast<std::uint8_t>(byte(random));
    std::vector<std::uint8_t> plainOut(page.contiguous.size()), fastOut(page.contiguous.size()),
        stridedOut(page.contiguous.size());
    UnpackBottomUpPlain(fast, result, plainOut.data());
    UnpackBottomUp(fast, result, fastOut.data());
    UnpackBottomUp(strided, result, stridedOut.data());
    ASSERT_EQ(fastOut, plainOut) << "trial " << trial;
    ASSERT_EQ(stridedOut, plainOut) << "trial " << trial;
  }
}

TEST(PageRows, ReportRowsAreTurnedBackToPageRows) {
  RemovalReport report;
  BoxRowInfo row;
  row.leftX = 20;
  row.topY = 106;  // engine rows count from the page's bottom row
  row.rightX = 342;
  row.rightY = 156;
  row.height = 54;
  row.angle = 0.5;
  row.upTicks = {{20, 22, 53, 3}, {60, 62, 50, 3}};
  row.downTicks = row.upTicks;
  report.rows = {row, BoxRowInfo{}};

  const std::vector<PageRow> rows = RowsOnPage(report, 200);

  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].leftX, 20);
  EXPECT_EQ(rows[0].leftY, 93);
  EXPECT_EQ(rows[0].rightX, 342);
  EXPECT_EQ(rows[0].rightY, 43);
  EXPECT_EQ(rows[0].height, 54);
  EXPECT_EQ(rows[0].angle, -0.5);
  ASSERT_EQ(rows[0].walls.size(), 2u);
  EXPECT_EQ(rows[0].walls[1].firstX, 60);
  EXPECT_EQ(rows[0].walls[1].length, 50);
  EXPECT_FALSE(std::signbit(rows[1].angle)) << "a level row has angle +0.0";
}

}  // namespace
}  // namespace ostrel::python
