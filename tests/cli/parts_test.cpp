// SPDX-License-Identifier: Apache-2.0
// The tool's parts: output naming, the page removal against the library's
// five exports, the overlay.
#include <cstring>
#include <memory>
#include <random>

#include "forms.h"
#include "gtest/gtest.h"
#include "ostrel/ostrel.h"
#include "output_plan.h"
#include "page_removal.h"

namespace ostrel::cli {
namespace {

using imagekit::Format;
using imagekit::OutputFormat;

// One row of the PlanOutput table: flags as OptionsOf reads them, the input and its detected
// format, then the expected path and format and whether an error is expected; refused rows still
// have path and format checked.
struct PlanCase {
  const char* what;
  std::vector<std::string> flags;  // -o OUT, -d DIR, in-place, --format F
  std::string input;
  Format inputFormat;
  std::string path;  // expected
  OutputFormat format;
  bool refused;
};

// -o and -d take the next element as their value; any other string is ignored, so --format works
// only in the =png and =pbm spellings.
ToolOptions OptionsOf(const std::vector<std::string>& flags) {
  ToolOptions options;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (flags[i] == "-o") options.output = flags[++i];
    if (flags[i] == "-d") options.outputDir = flags[++i];
    if (flags[i] == "--in-place") options.inPlace = true;
    if (flags[i] == "--format=png") options.format = OutputFormat::kPng;
    if (flags[i] == "--format=pbm") options.format = OutputFormat::kPnm;
  }
  return options;
}

TEST(PlanOutput, NamesAndFormats) {
  // The detected input format decides, not the name: b.png holding BMP gives .bmp, JPEG gives PNG,
  // an unknown -o extension falls back to the input's format, and a GIF cannot be rewritten in
  // place.
  const PlanCase cases[] = {
      {"beside, same format",
       {},
       "scans/a.tif",
       Format::kTiff,
       "scans/a.clean.tif",
       OutputFormat::kTiffG4,
       false},
      {"beside, keeps .tiff",
       {},
       "a.tiff",
       Format::kTiff,
       "a.clean.tiff",
       OutputFormat::kTiffG4,
       false},
      {"unwritable input format gives PNG",
       {},
       "x/photo.jpg",
       Format::kJpeg,
       "x/photo.clean.png",
       OutputFormat::kPng,
       false},
      {"misnamed content decides",
       {},
       "b.png",
       Format::kBmp,
       "b.clean.bmp",
       OutputFormat::kBmp,
       false},
      {"--format wins",
       {"--format=pbm"},
       "c.png",
       Format::kPng,
       "c.clean.pbm",
       OutputFormat::kPnm,
       false},
      {"-d keeps the name",
       {"-d", "out"},
       "in/d.bmp",
       Format::kBmp,
       "out/d.bmp",
       OutputFormat::kBmp,
       false},
      {"-o extension decides",
       {"-o", "r.tif"},
       "e.png",
       Format::kPng,
       "r.tif",
       OutputFormat::kTiffG4,
       false},
      {"-o unknown extension",
       {"-o", "r.out"},
       "e.pgm",
       Format::kPnm,
       "r.out",
       OutputFormat::kPnm,
       false},
      {"stdin to stdout", {}, "-", Format::kPng, "-", OutputFormat::kPng, false},
      {"-o - for a file", {"-o", "-"}, "f.gif", Format::kGif, "-", OutputFormat::kPng, false},
      {"in place", {"--in-place"}, "g.pbm", Format::kPnm, "g.pbm", OutputFormat::kPnm, false},
      {"in place of a GIF is refused",
       {"--in-place"},
       "h.gif",
       Format::kGif,
       "h.gif",
       OutputFormat::kPng,
       true},
      {"in place in another format is refused",
       {"--in-place", "--format=png"},
       "i.tif",
       Format::kTiff,
       "i.tif",
       OutputFormat::kPng,
       true},
      {"-o onto the input is refused",
       {"-o", "j.png"},
       "j.png",
       Format::kPng,
       "j.png",
       OutputFormat::kPng,
       true},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const OutputPlan plan = PlanOutput(OptionsOf(c.flags), c.input, c.inputFormat);
    EXPECT_EQ(plan.path, c.path);
    EXPECT_EQ(plan.format, c.format);
    // Refusal is judged only by a non-empty error, which is printed when the expectation fails.
    EXPECT_EQ(!plan.error.empty(), c.refused) << plan.error;
  }
}

TEST(PlanOutput, DirectoryHoldingTheInputIsRefused) {
  const std::string folder = testing::FreshFolder("plan-same-folder");
  testing::WriteBytes(folder + "/k.png", {1, 2, 3});
  ToolOptions options;
  // The trailing /. names the input's own folder in another spelling, so the refusal cannot rest
  // on comparing strings; k.png is written first so both paths exist.
  options.outputDir = folder + "/.";
  const OutputPlan plan = PlanOutput(options, folder + "/k.png", Format::kPng);
  EXPECT_FALSE(plan.error.empty());
}

// Frees the gmem blocks that CopyToDib and OSR_GetRemoveBoxesImage hand back.
struct BlockDeleter {
  void operator()(gmem_block_tag* block) const { gmem_free(block); }
};
using Block = std::unique_ptr<gmem_block_tag, BlockDeleter>;

// What the demo program does: DIB copy, OSR_Run, image from the result block.
imagekit::Image ThroughTheFiveExports(const imagekit::Image& mono) {
  // Calls go Init, Run, GetRemoveBoxesImage, then Done; the image is built from the result block
  // before the session ends, and both blocks are freed at return, after OSR_Done.
  const Block dib(imagekit::CopyToDib(mono));
  OSR_Session* session = OSR_Init();
  // EXPECT here, since gtest's ASSERT only works in functions returning void.
  EXPECT_EQ(OSR_Run(session, dib.get(), nullptr), OSR_OK);
  const Block result(OSR_GetRemoveBoxesImage(session));
  imagekit::LoadResult image = imagekit::CreateFromDib(result.get());
  OSR_Done(session);
  EXPECT_TRUE(image.ok()) << image.error;
  return image.image;
}

TEST(RemoveBoxesFromPage, GivesTheDemoProgramsResult) {
  for (int variant = 0; variant < 4; ++variant) {
    for (const bool indexZeroBlack : {false, true}) {
      SCOPED_TRACE("variant " + std::to_string(variant) + (indexZeroBlack ? ", 0 black" : ""));
      imagekit::Image page = testing::FormPage(variant);
      // Swapping the palette and inverting every byte, padding included, leaves each pixel's
      // colour unchanged while index 0 becomes black, so both routes must handle either order.
      if (indexZeroBlack) {
        page.palette = {imagekit::Rgb{0, 0, 0}, imagekit::Rgb{255, 255, 255}};
        for (auto& byte : page.pixels) byte = static_cast<std::uint8_t>(~byte);
      }
      const PageOutcome outcome =
          RemoveBoxesFromPage(page, imagekit::Binarization::kNearest, false);
      ASSERT_EQ(outcome.error, "");
      const imagekit::Image demo = ThroughTheFiveExports(page);
      ASSERT_EQ(demo.width, outcome.cleaned.width);
      ASSERT_EQ(demo.height, outcome.cleaned.height);
      // Pixels are compared by colour rather than index, so only what each pixel shows must agree.
      for (int y = 0; y < demo.height; ++y) {
        for (int x = 0; x < demo.width; ++x) {
          ASSERT_EQ(demo.ColorAt(x, y), outcome.cleaned.ColorAt(x, y)) << x << "," << y;
        }
      }
      // The boxes went, and the erased count is the ink that went.
      EXPECT_GT(outcome.report.rows.size(), 0u);
      // The erased count must equal the ink lost between the page and its cleaned copy.
      EXPECT_EQ(outcome.report.erasedPixels,
                testing::InkPixels(page) - testing::InkPixels(outcome.cleaned));
      EXPECT_GT(outcome.report.erasedPixels, 0);
    }
  }
}

TEST(RemoveBoxesFromPage, ReducesColourPagesFirst) {
  const imagekit::Image mono = testing::FormPage(1);
  imagekit::Image colour;
  colour.width = mono.width;
  colour.height = mono.height;
  colour.bitsPerPixel = 24;
  colour.dpiX = colour.dpiY = 300;
  // StrideFor gives the row length for 24 bits; rows are filled three bytes per pixel and the
  // padding stays zero from resize.
  colour.stride = imagekit::Image::StrideFor(mono.width, 24);
  colour.pixels.resize(static_cast<std::size_t>(colour.stride) * mono.height);
  for (int y = 0; y < mono.height; ++y) {
    for (int x = 0; x < mono.width; ++x) {
      // Ink in dark blue (sum 382), paper in light grey (sum 383).
      const bool ink = mono.IndexAt(x, y) == 1;
      std::uint8_t* p = colour.pixels.data() + static_cast<std::size_t>(y) * colour.stride + 3 * x;
      // The sums sit one either side of the 382 threshold, so the reduction must put exactly 382
      // on the ink side; off by one, ink and paper would fall into one class and the outcome would
      // differ from the 1-bit page's.
      p[0] = ink ? 254 : 128;
      p[1] = ink ? 128 : 127;
      p[2] = ink ? 0 : 128;
    }
  }
  // The overlay is requested for both pages, so overlays are compared as well as cleaned pages.
  const PageOutcome fromColour =
      RemoveBoxesFromPage(colour, imagekit::Binarization::kNearest, true);
  const PageOutcome fromMono = RemoveBoxesFromPage(mono, imagekit::Binarization::kNearest, true);
  ASSERT_EQ(fromColour.error, "");
  EXPECT_EQ(fromColour.cleaned, fromMono.cleaned);
  EXPECT_EQ(fromColour.overlay, fromMono.overlay);
}

TEST(RemoveBoxesFromPage, TwoColourPaletteTakesTheNearerOfBlackAndWhite) {
  const imagekit::Image mono = testing::FormPage(3);
  imagekit::Image tinted = mono;
  // Yellow sums to 500 and dark blue to 120, so by the nearer-colour rule this palette reads
  // white, black, like the 1-bit page; erasedPixels above zero shows boxes were found.
  tinted.palette = {imagekit::Rgb{250, 250, 0}, imagekit::Rgb{0, 0, 120}};  // yellow, dark blue
  const PageOutcome fromTinted =
      RemoveBoxesFromPage(tinted, imagekit::Binarization::kNearest, false);
  const PageOutcome fromMono = RemoveBoxesFromPage(mono, imagekit::Binarization::kNearest, false);
  ASSERT_EQ(fromTinted.error, "");
  EXPECT_GT(fromTinted.report.erasedPixels, 0);
  EXPECT_EQ(fromTinted.cleaned, fromMono.cleaned);
}

TEST(MakeOverlay, KeptBlackErasedRed) {
  const imagekit::Image page = testing::FormPage(2);
  const PageOutcome outcome = RemoveBoxesFromPage(page, imagekit::Binarization::kNearest, true);
  ASSERT_EQ(outcome.error, "");
  const imagekit::Image& overlay = outcome.overlay;
  std::int64_t red = 0, black = 0;
  for (int y = 0; y < overlay.height; ++y) {
    for (int x = 0; x < overlay.width; ++x) {
      const imagekit::Rgb c = overlay.ColorAt(x, y);
      // Ink is read as index 1 on both the page and the cleaned page; black where ink remains, red
      // where it was erased, white elsewhere.
      const bool inkBefore = page.IndexAt(x, y) == 1;
      const bool inkAfter = outcome.cleaned.IndexAt(x, y) == 1;
      const imagekit::Rgb expected = inkAfter    ? imagekit::Rgb{0, 0, 0}
                                     : inkBefore ? imagekit::Rgb{255, 0, 0}
                                                 : imagekit::Rgb{255, 255, 255};
      ASSERT_EQ(c, expected) << x << "," << y;
      red += c == imagekit::Rgb{255, 0, 0};
      black += c == imagekit::Rgb{0, 0, 0};
    }
  }
  // Hence the red count equals the reported erasure and the black count the ink left.
  EXPECT_EQ(red, outcome.report.erasedPixels);
  EXPECT_EQ(black, testing::InkPixels(outcome.cleaned));
}

// A random 1-bit image with the given palette; padding bits random too.
imagekit::Image RandomMono(std::mt19937& random, std::int32_t width, std::int32_t height,
                           std::vector<imagekit::Rgb> palette) {
  imagekit::Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = 1;
  image.stride = imagekit::Image::StrideFor(width, 1);
  image.palette = std::move(palette);
  image.pixels.resize(static_cast<std::size_t>(image.stride) * height);
  // Sparse ink, as on a page, with whole runs of empty bytes.
  for (std::uint8_t& byte : image.pixels) {
    // About one byte in three gets random bits; the rest stay zero.
    byte = random() % 3 == 0 ? static_cast<std::uint8_t>(random()) : 0;
  }
  return image;
}

// The byte-wise overlay against the pixel-by-pixel rule, on widths that end
// anywhere in a byte and palettes of either order.
TEST(MakeOverlay, SameAsPixelByPixel) {
  std::mt19937 random(7);
  const std::vector<std::vector<imagekit::Rgb>> palettes = {
      {{255, 255, 255}, {0, 0, 0}}, {{0, 0, 0}, {255, 255, 255}}, {{20, 20, 90}, {250, 250, 0}}};
  // At 1 bit per pixel widths 1, 5, 13, 31 and 77 end inside a byte, 8 and 64 on a byte boundary.
  for (const std::int32_t width : {1, 5, 8, 13, 31, 64, 77}) {
    for (std::size_t p = 0; p < palettes.size(); ++p) {
      SCOPED_TRACE("width " + std::to_string(width) + ", palette " + std::to_string(p));
      const imagekit::Image before = RandomMono(random, width, 9, palettes[p]);
      // The after image takes the next palette, so the overlay must judge ink by each image's own
      // colours, not by matching indices.
      const imagekit::Image after = RandomMono(random, width, 9, palettes[(p + 1) % 3]);
      const imagekit::Image overlay = MakeOverlay(before, after);
      ASSERT_EQ(overlay.width, width);
      const auto ink = [](const imagekit::Image& image, int x, int y) {
        const imagekit::Rgb c = image.ColorAt(x, y);
        return c.red + c.green + c.blue <= 382;
      };
      for (int y = 0; y < overlay.height; ++y) {
        for (int x = 0; x < overlay.width; ++x) {
          // Expected overlay index: 1 where ink remains, 2 where only the before image had ink, 0
          // elsewhere.
          const int expected = ink(after, x, y) ? 1 : ink(before, x, y) ? 2 : 0;
          ASSERT_EQ(overlay.IndexAt(x, y), expected) << x << "," << y;
        }
        // Nothing is set past the last pixel of a row.
        const std::uint8_t* row =
            overlay.pixels.data() + static_cast<std::size_t>(y) * overlay.stride;
        // The overlay packs 4 pixels per byte at 2 bits each, leftmost in the high bits: pixel x
        // sits at byte x/4, shift 6-2*(x%4), so x 5 is byte 1, shift 4; every slot from width to
        // 4*stride must be zero.
        for (int x = width; x < 4 * overlay.stride; ++x) {
          ASSERT_EQ((row[x / 4] >> (6 - 2 * (x % 4))) & 3, 0) << "padding " << x;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::cli
