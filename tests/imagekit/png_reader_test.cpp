// SPDX-License-Identifier: Apache-2.0
// The PNG reader: pages of two palette colours are read at 1 bit per pixel
// whatever the depth the file stores them at, interlaced pages as their plain
// twins, and a page of absurd shape is refused from its header.
#include <png.h>

#include <cstring>
#include <vector>

#include "fixtures.h"
#include "gtest/gtest.h"
#include "support/bomb_files.h"

namespace imagekit {
namespace {

using testing::Bytes;

// A drawn page of indices 0 and 1: a frame, a diagonal stroke and a box.
std::vector<std::vector<std::uint8_t>> DrawnIndices(int width, int height) {
  std::vector<std::vector<std::uint8_t>> rows(height, std::vector<std::uint8_t>(width, 0));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      const bool stroke = x == y || x == y + 1;
      const bool box = x >= 20 && x < 29 && y >= 5 && y < 12;
      rows[y][x] = frame || stroke || box ? 1 : 0;
    }
  }
  return rows;
}

extern "C" void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
extern "C" void FlushNothing(png_structp) {}

// The rows (bytes of samples, or of palette indices) as a PNG.
Bytes WritePng(const std::vector<std::vector<std::uint8_t>>& rows, png_uint_32 width, int depth,
               int colourType, const std::vector<png_color>& palette, bool interlaced) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, width, static_cast<png_uint_32>(rows.size()), depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_write_info(png, info);
  if (depth < 8) png_set_packing(png);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (const auto& row : rows) {
      std::vector<png_byte> copy(row.begin(), row.end());
      png_write_row(png, copy.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes PalettePng(const std::vector<std::vector<std::uint8_t>>& rows, int depth,
                 const std::vector<png_color>& palette, bool interlaced) {
  return WritePng(rows, static_cast<png_uint_32>(rows.front().size()), depth,
                  PNG_COLOR_TYPE_PALETTE, palette, interlaced);
}

TEST(TwoColourPng, EveryDepthIsReadAtOneBitWithItsPixelsAndColours) {
  const auto rows = DrawnIndices(37, 23);
  const std::vector<png_color> twoColours = {{250, 250, 240}, {10, 20, 120}};
  const std::vector<png_color> oneColour = {{255, 255, 255}};
  const struct {
    int depth;
    bool interlaced;
    const std::vector<png_color>* palette;
  } cases[] = {
      {1, false, &twoColours}, {2, false, &twoColours}, {4, false, &twoColours},
      {8, false, &twoColours}, {8, true, &twoColours},  {2, true, &twoColours},
      {4, false, &oneColour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth) + (c.interlaced ? ", interlaced" : "") + ", " +
                 std::to_string(c.palette->size()) + " colours");
    // A one-colour palette page holds only index 0.
    auto written = rows;
    if (c.palette->size() == 1) {
      for (auto& row : written) std::fill(row.begin(), row.end(), 0);
    }
    const Bytes file = PalettePng(written, c.depth, *c.palette, c.interlaced);
    const LoadResult loaded = LoadFromMemory(file.data(), file.size(), Format::kPng);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    const Image& image = loaded.image;
    EXPECT_EQ(image.bitsPerPixel, 1);
    ASSERT_EQ(image.width, 37);
    ASSERT_EQ(image.height, 23);
    ASSERT_EQ(image.palette.size(), 2u);
    for (std::size_t i = 0; i < c.palette->size(); ++i) {
      EXPECT_EQ(image.palette[i].red, (*c.palette)[i].red);
      EXPECT_EQ(image.palette[i].blue, (*c.palette)[i].blue);
    }
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) wrong += image.IndexAt(x, y) != written[y][x];
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Grey and colour pages, interlaced, load as the same pages stored plain
// (libpng must know of the passes before it plans the rows).
TEST(InterlacedPng, LoadsAsItsPlainTwin) {
  const auto indices = DrawnIndices(41, 27);
  const struct {
    const char* name;
    int colourType;
    int channels;
  } cases[] = {{"grey", PNG_COLOR_TYPE_GRAY, 1}, {"colour", PNG_COLOR_TYPE_RGB, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::size_t y = 0; y < indices.size(); ++y) {
      std::vector<std::uint8_t> row;
      for (std::size_t x = 0; x < indices[y].size(); ++x) {
        for (int k = 0; k < c.channels; ++k) {
          row.push_back(indices[y][x] ? static_cast<std::uint8_t>(40 * k + y) : 255);
        }
      }
      rows.push_back(row);
    }
    const Bytes plain = WritePng(rows, 41, 8, c.colourType, {}, false);
    const Bytes interlaced = WritePng(rows, 41, 8, c.colourType, {}, true);
    const LoadResult expected = LoadFromMemory(plain.data(), plain.size(), Format::kPng);
    const LoadResult loaded = LoadFromMemory(interlaced.data(), interlaced.size(), Format::kPng);
    ASSERT_TRUE(expected.ok()) << expected.error;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_TRUE(loaded.image == expected.image);
  }
}

// Valid files that compress gigabytes of rows into a few megabytes: the
// pixel limit and the compressed size let them through, the page budget
// does not, before a row is decoded.
TEST(TwoColourPng, PagesOfAbsurdShapeAreRefusedFromTheirHeader) {
  const struct {
    const char* name;
    std::uint32_t width, height;
    const char* says;
  } cases[] = {
      {"1 x 2^28", 1, 1u << 28, "the page of 1 x 268435456 pixels would cost"},
      {"2^28 x 1", 1u << 28, 1, "the page of 268435456 x 1 pixels would cost"},
      {"8 x 2^25", 8, 1u << 25, "the page of 8 x 33554432 pixels would cost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = ostrel::testing::PngOfZeros(c.width, c.height, 1, 0, {});
    const LoadResult loaded = LoadFromMemory(file.data(), file.size(), Format::kPng);
    EXPECT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error.find(c.says), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find("more than the limit of 1024 MiB for one page"), std::string::npos)
        << loaded.error;
  }
}

}  // namespace
}  // namespace imagekit
